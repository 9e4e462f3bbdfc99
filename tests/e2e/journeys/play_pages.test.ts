import assert from "node:assert/strict";
import { describe, it } from "node:test";
import type { Page } from "playwright-core";
import { settled, suiteJourney } from "../harness/index.ts";

const MEMBER = { email: "aline@tarnwick.test", password: "aline-dev-2026" };
// A permanent ban that has not been appealed yet, from the stand-in's fixtures; his account speaks English.
const BANNED = { email: "corvin@tarnwick.test", password: "corvin-dev-2026" };
// A temporary ban ending about fifty hours after the stand-in starts.
const SUSPENDED = { email: "brennan@tarnwick.test", password: "brennan-dev-2026" };

async function signOutEverything(page: Page) {
  await page.evaluate(() => window.localStorage.clear());
}

describe("hub, patch notes and rules journey", { timeout: 240000 }, () => {
  const journey = suiteJourney();

  it("reads the patch notes, takes the rules step and switches project", async () => {
    const { page } = journey;
    await journey.open();
    await journey.signIn(MEMBER);

    await page
      .getByRole("button", { name: /Patch Notes/ })
      .first()
      .click();
    await page.getByTestId("patchnotes-page").waitFor();
    const cards = page.getByTestId("patchnote-card");
    await cards.first().waitFor();
    await cards.first().getByText("Actuelle").waitFor();
    await settled(page);
    await journey.screen("play-patchnotes");

    await page.getByRole("button", { name: "Accueil" }).click();
    await page.getByTestId("hub").waitFor();
    const step = page.getByTestId("onboarding-card");
    await step.getByText("Lire le règlement").waitFor();
    await step.getByRole("button", { name: /Lire/ }).click();
    await page.getByTestId("rules-page").waitFor();
    await page.getByTestId("rules-card").first().waitFor();
    assert.equal((await journey.settings()).rulesRead, true);
    await settled(page);
    await journey.screen("play-rules");

    await page.getByRole("button", { name: "Accueil" }).click();
    await page.getByTestId("hub").waitFor();
    assert.equal(await page.getByTestId("onboarding-card").count(), 0);
    await page
      .getByRole("button", { name: /^Afficher / })
      .last()
      .click();
    await page.getByRole("heading", { level: 1, name: "BRUMEVAL" }).waitFor();
    await journey.screen("play-hub-second-project");
    await page
      .getByRole("button", { name: /Brumeval/ })
      .first()
      .click();
    await page.getByRole("listbox").waitFor();
    await journey.screen("play-project-dropdown");
    await page.getByRole("option", { name: /Tarnwick RP/ }).click();
    await page.getByRole("heading", { level: 1, name: "TARNWICK RP" }).waitFor();
  });

  it("shows a permanent ban instead of Play and takes the one appeal", async () => {
    const { page } = journey;
    await signOutEverything(page);
    await journey.open();
    await journey.signIn(BANNED);
    const panel = page.getByTestId("ban-panel");
    await panel.getByText("Permanent ban").waitFor();
    assert.equal(await page.getByTestId("play-button").count(), 0);
    await settled(page);
    await journey.screen("play-ban-panel");

    await panel.getByRole("button", { name: "Permanent ban" }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByText("only once").waitFor();
    await journey.screen("play-ban-dialog");
    await dialog.getByRole("button", { name: "Appeal this ban" }).click();
    await dialog.getByTestId("ban-contested").waitFor();
    await journey.screen("play-ban-contested");
  });

  it("shows a temporary ban with its remaining time and no appeal", async () => {
    const { page } = journey;
    await signOutEverything(page);
    await journey.open();
    await journey.signIn(SUSPENDED);
    const panel = page.getByTestId("ban-panel");
    await panel.getByText("Ban temporaire").waitFor();
    assert.match((await panel.textContent()) ?? "", /\d+j \d+h restants/);
    await panel.getByRole("button", { name: "Ban temporaire" }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByText("Temps restant").waitFor();
    await dialog.getByText("Expire le").waitFor();
    assert.equal(await dialog.getByRole("button", { name: "Contester ce ban" }).count(), 0);
    await settled(page);
    await journey.screen("play-ban-temporary");
  });
});
