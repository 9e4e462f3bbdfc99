import assert from "node:assert/strict";
import { before, beforeEach, describe, it } from "node:test";
import type { Page } from "playwright-core";
import { settled, suiteJourney } from "../harness/index.ts";

interface IssuedCode {
  code: string;
}

describe("accounts journeys", { timeout: 300000 }, () => {
  const journey = suiteJourney();
  let page: Page;
  before(() => {
    page = journey.page;
  });

  // Every journey starts like a launcher on a new machine: empty settings store and preferences.
  beforeEach(async () => {
    await page.goto(`${journey.uiOrigin}/index.html`);
    await page.evaluate(() => window.localStorage.clear());
    await journey.open();
  });

  /** A screenshot once the screen has come to rest, so the record shows the screen itself. */
  async function snap(name: string) {
    await settled(page);
    await journey.screen(name);
  }

  async function lastCode(email: string, kind: "verification" | "reset"): Promise<string> {
    const reply = await journey.api.control<{ last: IssuedCode | null }>(
      `/codes?email=${encodeURIComponent(email)}&kind=${kind}`,
    );
    assert.ok(reply.last, `no ${kind} code was issued for ${email}`);
    return reply.last.code;
  }

  async function typeCode(code: string) {
    await page.getByRole("textbox", { name: "Chiffre 1 sur 6" }).click();
    await page.keyboard.type(code);
  }

  /** The address the launcher last handed to the system browser. */
  async function lastOpened(): Promise<string> {
    const urls = await page.evaluate(() => window.__tarnwickStandIn!.openedUrls());
    assert.ok(urls.length > 0, "nothing was opened in the browser");
    return urls[urls.length - 1]!;
  }

  /**
   * Plays the system browser: follows the linking page the launcher opened, authorises, and
   * hands the deep link the page ends on back to the launcher as the host would.
   */
  async function authoriseInBrowser(url: string) {
    const browser = await journey.context.newPage();
    try {
      await browser.goto(url);
      await browser.getByRole("button", { name: "Autoriser" }).click();
      const link = await browser.locator("#deep-link").getAttribute("data-deep-link");
      assert.ok(link, "the linking page ended without a deep link");
      await page.bringToFront();
      await page.evaluate((text) => window.__tarnwickStandIn!.emit("deep-link-urls", [text]), link);
    } finally {
      await browser.close();
    }
  }

  it("registers, verifies the e-mail, links Discord then Steam, and reaches the hub", async () => {
    const email = `recrue-${Date.now()}@tarnwick.test`;
    await page.getByRole("heading", { name: "Se connecter" }).waitFor();
    await page.getByRole("button", { name: /Inscrivez-vous/ }).click();
    await page.getByRole("heading", { name: "S’inscrire" }).waitFor();
    await page.getByLabel("Pseudo").fill("Recrue");
    await page.getByLabel("Adresse email").fill(email);
    await page.getByLabel("Mot de passe", { exact: true }).fill("recrue-2026");
    await page.getByRole("checkbox").check();
    await snap("accounts-register");
    await page.getByRole("button", { name: "S’inscrire" }).click();

    await page.getByRole("heading", { name: "Vérification email" }).waitFor();
    await page.getByText(email, { exact: true }).waitFor();
    const pending = (await journey.settings()).pendingEmailVerification as {
      email: string;
      expiresAt: number;
    };
    assert.equal(pending.email, email);
    await snap("accounts-verify-email");
    await typeCode(await lastCode(email, "verification"));
    await page.getByRole("button", { name: "Vérifier" }).click();

    await page.getByRole("heading", { name: "Liez vos comptes" }).waitFor();
    assert.equal((await journey.settings()).pendingEmailVerification, undefined);
    const steamCard = page.getByRole("article", { name: "Steam" });
    assert.equal(await steamCard.getByRole("button", { name: "Verrouillé" }).isDisabled(), true);
    await snap("accounts-linking-start");

    await page
      .getByRole("article", { name: "Discord" })
      .getByRole("button", { name: "Lier" })
      .click();
    const discordUrl = await lastOpened();
    assert.match(discordUrl, /\/api\/auth\/discord\?state=.+/);
    await authoriseInBrowser(discordUrl);
    await page.getByRole("article", { name: "Discord" }).getByText("@recrue").waitFor();
    await snap("accounts-linking-discord");

    await steamCard.getByRole("button", { name: "Lier" }).click();
    const steamUrl = await lastOpened();
    assert.match(steamUrl, /\/api\/auth\/steam\?state=.+/);
    await authoriseInBrowser(steamUrl);
    await page.getByText("✓ Tous les comptes sont liés — accès complet débloqué").waitFor();
    await snap("accounts-linking-ready");

    await page.getByRole("button", { name: "Accéder au launcher" }).click();
    await page.getByTestId("hub").waitFor();
  });

  it("resets a forgotten password with the e-mailed code and signs in with the new one", async () => {
    const email = "dorian@tarnwick.test";
    await page.getByRole("heading", { name: "Se connecter" }).waitFor();
    await snap("accounts-sign-in");
    await page.getByRole("button", { name: "Mot de passe oublié ?" }).click();
    await page.getByRole("heading", { name: "Mot de passe oublié" }).waitFor();
    await page.getByLabel("Adresse email").fill(email);
    await page.getByRole("button", { name: "Envoyer le code" }).click();

    await page.getByRole("heading", { name: "Code de vérification" }).waitFor();
    await snap("accounts-reset-code");
    await typeCode(await lastCode(email, "reset"));
    await page.getByRole("button", { name: "Valider le code" }).click();

    await page.getByRole("heading", { name: "Nouveau mot de passe" }).waitFor();
    await page.getByLabel("Nouveau mot de passe").fill("dorian-neuf-2026");
    await page.getByLabel("Confirmer le mot de passe").fill("dorian-neuf-2026");
    await snap("accounts-new-password");
    await page.getByRole("button", { name: "Confirmer" }).click();

    await page.getByRole("heading", { name: "Se connecter" }).waitFor();
    await page.getByText("Mot de passe modifié").waitFor();
    await journey.signIn({ email, password: "dorian-neuf-2026" });
  });

  it("starts in the language chosen last time, the sign-in in it from the first paint", async () => {
    await page.evaluate(() => window.localStorage.setItem("tarnwick.locale", "en"));
    const fresh = await journey.context.newPage();
    try {
      // Everything the page ever shows, from before its first script runs.
      await fresh.addInitScript(() => {
        const seen = new Set<string>();
        (window as unknown as { seenTexts: Set<string> }).seenTexts = seen;
        new MutationObserver(() => {
          const text = document.body?.innerText;
          if (text) seen.add(text);
        }).observe(document, { childList: true, subtree: true, characterData: true });
      });
      await fresh.goto(`${journey.uiOrigin}/index.html`);
      await fresh.getByRole("heading", { name: "Sign in" }).waitFor();
      await fresh.getByLabel("Email address").waitFor();
      const seen = await fresh.evaluate(() => [
        ...(window as unknown as { seenTexts: Set<string> }).seenTexts,
      ]);
      const shown = seen.join("\n");
      assert.doesNotMatch(shown, /Se connecter|Mot de passe/);
      assert.doesNotMatch(shown, /login\.title|fields\.email/);
      assert.equal(await fresh.evaluate(() => document.documentElement.lang), "en");
    } finally {
      await fresh.close();
    }
  });

  it("switches the settings to English and back, shows the sanctions, and signs out", async () => {
    await journey.signIn({ email: "brennan@tarnwick.test", password: "brennan-dev-2026" });
    await page.getByRole("button", { name: "Paramètres" }).click();
    await page.getByRole("heading", { name: "Paramètres" }).waitFor();
    await snap("accounts-settings-profile");

    await page.getByRole("tab", { name: "Sanctions" }).click();
    await page.getByText("Ban temporaire actif").waitFor();
    await snap("accounts-settings-sanctions");
    await page.getByRole("tab", { name: "Connexions" }).click();
    await page.getByRole("article", { name: "Steam" }).getByText("76561198000000002").waitFor();
    await snap("accounts-settings-connections");
    await page.getByRole("tab", { name: "Jeu" }).click();
    await page.getByRole("button", { name: "Détecter" }).click();
    await page.getByText("Nanos World détecté").waitFor();
    await snap("accounts-settings-game");

    await page.getByRole("tab", { name: "Compte" }).click();
    await page.getByRole("tabpanel").getByText("v1.0.51").waitFor();
    await snap("accounts-settings-account");
    await page.getByRole("button", { name: "Anglais" }).click();
    await page.getByRole("heading", { name: "Settings" }).waitFor();
    assert.equal(await page.evaluate(() => window.localStorage.getItem("tarnwick.locale")), "en");
    await snap("accounts-settings-account-en");
    await page.getByRole("button", { name: "French" }).click();
    await page.getByRole("heading", { name: "Paramètres" }).waitFor();
    assert.equal(await page.evaluate(() => window.localStorage.getItem("tarnwick.locale")), "fr");

    await page.getByRole("button", { name: "Se déconnecter" }).click();
    await page.getByRole("heading", { name: "Se connecter" }).waitFor();
    assert.equal((await journey.settings()).authToken, undefined);
  });
});
