import type { Page } from "playwright-core";

/** The civil application's first answers, as the journeys' applicant gives them. */
export async function answerCivilQuestions(page: Page): Promise<void> {
  await page.getByLabel("Votre âge (réel)").fill("24");
  await page
    .getByLabel("Histoire de votre personnage")
    .fill("Arrivée du Nord avec une valise et un carnet d'adresses.");
  await page
    .getByRole("group", { name: "Avez-vous déjà joué sur un serveur RP ?" })
    .getByRole("button", { name: "Oui" })
    .click();
  await page
    .getByRole("group", { name: "Vos disponibilités" })
    .getByRole("button", { name: "En soirée" })
    .click();
  await page
    .getByRole("group", { name: /Ce qui vous attire/ })
    .getByRole("button", { name: "Les intrigues" })
    .click();
}
