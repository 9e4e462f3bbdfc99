import assert from "node:assert/strict";
import { describe, it } from "node:test";
import type { Page } from "playwright-core";
import { answerCivilQuestions, suiteJourney } from "../harness/index.ts";

// Linked to Discord and Steam, not yet whitelisted: the whole path from the start.
const PLAYER = { email: "dorian@tarnwick.test", password: "dorian-dev-2026" };

async function openRecruitment(page: Page) {
  await page.getByTestId("sidebar").getByRole("button", { name: "Recrutement" }).click();
  await page.getByText("01 — Candidature").waitFor();
}

describe("recruitment journey", { timeout: 300000 }, () => {
  const journey = suiteJourney();

  it("applies, keeps the draft over a restart, books an interview and is accepted", async () => {
    const { page } = journey;
    await journey.open();
    await journey.signIn(PLAYER, { remember: true });
    await page.getByTestId("onboarding-card").waitFor();
    await openRecruitment(page);

    await page.getByRole("button", { name: "Commencer ma candidature" }).click();
    await page.getByRole("heading", { name: "Choisissez votre parcours RP" }).waitFor();
    await page.getByRole("radio", { name: /Civil/ }).click();
    await journey.screen("recruitment-track");
    await page.getByRole("button", { name: "Continuer" }).click();

    // Every kind of question.
    await page.getByLabel("Nom et prénom de votre personnage").fill("Jeanne Marlot");
    await answerCivilQuestions(page);
    const interests = page.getByRole("group", { name: /Ce qui vous attire/ });
    await interests.getByRole("button", { name: "L'économie" }).click();
    await page.getByLabel(/Vidéo de présentation/).fill("https://videos.example.test/jeanne");
    await page.getByLabel("Métier envisagé").fill("Mécanicienne");
    await journey.screen("recruitment-form");

    // Quit and reopen: the answers come back from the draft in the settings store.
    await page.waitForFunction(() => {
      const settings = window.__tarnwickStandIn!.settings();
      return Object.entries(settings).some(
        ([key, value]) =>
          key.startsWith("recruitmentDraft:") && JSON.stringify(value).includes("Mécanicienne"),
      );
    });
    await journey.open();
    await page.getByTestId("hub").waitFor();
    await openRecruitment(page);
    await page.getByLabel("Métier envisagé").waitFor();
    assert.equal(
      await page.getByLabel("Nom et prénom de votre personnage").inputValue(),
      "Jeanne Marlot",
    );
    assert.equal(await page.getByLabel("Métier envisagé").inputValue(), "Mécanicienne");
    assert.equal(
      await interests.getByRole("button", { name: "Les intrigues" }).getAttribute("aria-pressed"),
      "true",
    );

    await page.getByRole("button", { name: "Soumettre" }).click();
    await page.getByRole("heading", { name: "Étude de votre dossier" }).waitFor();
    const settings = await journey.settings();
    assert.ok(
      !Object.keys(settings).some((key) => key.startsWith("recruitmentDraft:")),
      "the draft should go once submitted",
    );

    const state = await journey.api.control<{
      applications: Array<{ id: string; userId: string; status: string }>;
    }>("/state");
    const mine = state.applications.find(
      (a) => a.userId === "usr_dorian" && (a.status === "SUBMITTED" || a.status === "IN_REVIEW"),
    );
    assert.ok(mine, "the stand-in holds no submitted application");
    await journey.api.control(`/applications/${mine.id}/status`, { status: "WRITTEN_VALIDATED" });
    await page.getByRole("heading", { name: "Prochaines sessions" }).waitFor({ timeout: 15000 });
    await journey.screen("recruitment-sessions");

    const card = page.locator("article", { hasText: "Entretiens civils" });
    await card.getByRole("button", { name: "S’inscrire" }).click();
    await card.getByText("Entretien programmé").waitFor({ timeout: 15000 });

    await journey.api.control(`/applications/${mine.id}/status`, { status: "ACCEPTED" });
    await page.getByRole("heading", { name: "Candidature acceptée" }).waitFor({ timeout: 15000 });
    await journey.screen("recruitment-accepted");

    await page.getByTestId("sidebar").getByRole("button", { name: "Accueil" }).click();
    await page.getByTestId("hub").waitFor();
    // The whitelist step has gone from the hub's onboarding; the next step, if any, is another one.
    await page.waitForFunction(
      () =>
        !(document.querySelector("[data-testid=onboarding-card]")?.textContent ?? "")
          .toLowerCase()
          .includes("whitelist"),
      undefined,
      { timeout: 30000 },
    );
    await journey.screen("recruitment-hub-after");
  });
});
