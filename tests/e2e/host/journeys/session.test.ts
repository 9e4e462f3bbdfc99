import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { hasText, introGone, shot, signIn, until } from "../harness/page.ts";
import { ALINE, API_ORIGIN, startWorld, type World } from "../harness/world.ts";

const signedIn = `${introGone} && ${hasText("[data-testid=sidebar]", ALINE.name)}`;

describe(
  "first start and a remembered sign-in across a launcher restart",
  { timeout: 300000 },
  () => {
    let world: World;
    before(async () => (world = await startWorld()));
    after(async () => world?.close());

    it("plays the intro, then offers sign-in; after signing in with remember, a new process is still signed in", async () => {
      let browser = await world.launch();
      await until(
        browser,
        "the intro clip playing",
        `(() => { const v = document.querySelector("[data-testid=intro] video"); return !!v && !v.paused && v.currentTime > 1; })()`,
      );
      await shot(browser, "session-intro", "first start: the intro clip over the frame", true);
      await until(
        browser,
        "the sign-in screen",
        `${introGone} && ${hasText("h1", "Se connecter")}`,
      );
      await shot(browser, "session-sign-in", "first start: the sign-in screen");

      await signIn(browser, ALINE, true);
      await until(browser, "the hub", signedIn);
      await shot(browser, "session-hub", "signed in with remember: the hub");

      // The token the interface keeps, read back through the host's own store.
      const token = await browser.execute(() => window.api.store.get<string>("authToken"));
      assert.equal(typeof token, "string");
      assert.ok((token as string).length >= 16, "a real bearer token");
      const me = await fetch(`${API_ORIGIN}/api/auth/me`, {
        headers: { Authorization: `Bearer ${token}` },
      });
      assert.equal(me.status, 200, "the stored token is the session's");

      // A new launcher process: no page state survives, only the settings file and the web view's storage.
      const first = await world.launcherPids();
      await world.quit();
      browser = await world.launch();
      assert.ok(
        (await world.launcherPids()).every((pid) => !first.includes(pid)),
        "a new launcher process",
      );
      await until(browser, "the hub after the restart", signedIn);
      await shot(browser, "session-restored", "after a launcher restart: still signed in");

      const text = await world.readSettingsText();
      assert.ok(!text.includes(token as string), "the clear token is not in settings.json");
      const stored = JSON.parse(text) as Record<string, unknown>;
      assert.match(
        String(stored.authToken),
        /^tarnwick-protected:v1:/,
        "the token is kept, protected",
      );
    });
  },
);
