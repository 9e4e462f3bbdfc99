import assert from "node:assert/strict";
import { describe, it } from "node:test";
import type { Page } from "playwright-core";
import { suiteJourney, submitSignIn } from "../harness/index.ts";

// From the stand-in's fixtures: a banned player with 300 Quillets and an unread sanction notice,
// then a whitelisted member with 1 250 Quillets and neither.
const FIRST = { email: "brennan@tarnwick.test", password: "brennan-dev-2026" };
const SECOND = { email: "aline@tarnwick.test", password: "aline-dev-2026" };
// What only the first account may see.
const FIRST_ONLY = ["Brennan", "Ban temporaire", "Freekill répété", "Sanction appliquée"];
// How long each of the second account's reads is held, so its screens are drawn before their
// answers are in: the moment a previous account's data would show.
const SLOW_READ_MS = 1500;

/** Records the text and the balance of every frame drawn from now on, until `stopSampling`. */
async function startSampling(page: Page): Promise<void> {
  // A script text: functions written inside an evaluated callback would carry the test
  // transpiler's helpers, which the page does not have.
  await page.evaluate(`(() => {
    window.__samples = [];
    window.__sampling = true;
    const frame = () => {
      if (!window.__sampling) return;
      window.__samples.push({
        text: document.body.innerText,
        balance: document.querySelector("[data-testid=balance]")?.textContent ?? null,
      });
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  })()`);
}

async function stopSampling(page: Page): Promise<Array<{ text: string; balance: string | null }>> {
  return page.evaluate(() => {
    const state = window as unknown as {
      __samples: Array<{ text: string; balance: string | null }>;
      __sampling: boolean;
    };
    state.__sampling = false;
    return state.__samples;
  });
}

describe("account change journey", { timeout: 240000 }, () => {
  const journey = suiteJourney();

  it("shows nothing of the account that signed out to the next one, even while its reads are slow", async () => {
    const { page } = journey;
    await journey.open();
    await journey.signIn(FIRST);
    // Everything the first account can see is read and cached: its ban, balance and notices.
    await page.getByTestId("ban-panel").getByText("Ban temporaire").waitFor();
    await page.getByTestId("balance").filter({ hasText: "300" }).waitFor();
    await page.getByRole("button", { name: "Notifications" }).click();
    await page.getByText("Sanction appliquée").waitFor();
    await journey.screen("account-change-first");
    await page.keyboard.press("Escape");

    await page.getByRole("button", { name: "Paramètres" }).click();
    await page.getByRole("tab", { name: "Sanctions" }).click();
    await page.getByText("Freekill répété").first().waitFor();
    await page.getByRole("tab", { name: "Compte" }).click();
    await page.getByRole("button", { name: "Se déconnecter" }).click();
    await page.getByRole("heading", { name: "Se connecter" }).waitFor();

    await page.route("**/api/**", async (route) => {
      const url = new URL(route.request().url());
      const streamed = url.pathname.endsWith("/events") || url.pathname.endsWith("/stream");
      if (!streamed && url.pathname !== "/api/auth/login")
        await new Promise((resolve) => setTimeout(resolve, SLOW_READ_MS));
      await route.continue();
    });
    await startSampling(page);
    await submitSignIn(page, SECOND);
    await page.getByTestId("hub").waitFor();
    // The notification centre opened at once, before its read has answered.
    await page.getByRole("button", { name: "Notifications" }).click();
    await journey.screen("account-change-second-loading");
    await page.getByText("Nouvelle réponse du staff").waitFor();
    await page.getByTestId("balance").filter({ hasText: "1 250" }).waitFor();
    await page.getByTestId("sidebar").getByText("Aline").first().waitFor();
    const samples = await stopSampling(page);
    // Reads still held when sampling stops are let through before the routes go, or their handler
    // would answer a request the page has already been given.
    await page.unrouteAll({ behavior: "wait" });
    await journey.screen("account-change-second");

    assert.ok(samples.length > 10, `only ${samples.length} frames were sampled`);
    for (const [index, sample] of samples.entries()) {
      for (const text of FIRST_ONLY)
        assert.ok(!sample.text.includes(text), `frame ${index} shows "${text}":\n${sample.text}`);
      assert.ok(!/\b300\b/.test(sample.balance ?? ""), `frame ${index} shows the balance 300`);
    }
  });
});
