import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { hasText, introGone, press, shot, signIn, signInShown, until } from "../harness/page.ts";
import { ALINE, startWorld, type World } from "../harness/world.ts";
import {
  BRENNAN,
  BRENNAN_ONLY,
  START_SAMPLING,
  STOP_SAMPLING,
  type FrameSample,
} from "../../harness/account_change.ts";

describe(
  "one account signs out and another signs in on the real launcher",
  { timeout: 300000 },
  () => {
    let world: World;
    before(async () => (world = await startWorld()));
    after(async () => {
      await world?.api.control("/hold", { held: false }).catch(() => {});
      await world?.close();
    });

    it("shows nothing of the first account to the second, also while the second's reads are held", async () => {
      const browser = await world.launch();
      await signIn(browser, BRENNAN);
      await until(
        browser,
        "Brennan's hub, ban and balance",
        `${introGone} && ${hasText("[data-testid=ban-panel]", "Ban temporaire")} && ${hasText("[data-testid=balance]", "300")}`,
      );
      await press(browser, "Notifications");
      await until(browser, "Brennan's notices", hasText("body", "Sanction appliquée"));
      await shot(browser, "account-change-first", "Brennan: ban, 300 Quillets, a sanction notice");
      await press(browser, "Notifications");

      await press(browser, "Paramètres");
      await press(browser, "Sanctions");
      await until(browser, "Brennan's sanctions", hasText("body", "Freekill répété"));
      await press(browser, "Compte");
      await press(browser, "Se déconnecter");
      await until(browser, "the sign-in screen", signInShown);

      // Aline's reads wait at the stand-in until released: every screen she is shown meanwhile is
      // drawn from what the interface still holds.
      await world.api.control("/hold", { held: true });
      await browser.execute(START_SAMPLING);
      await signIn(browser, ALINE);
      await until(
        browser,
        "Aline's hub, her reads held",
        `${introGone} && !!document.querySelector("[data-testid=hub]") && ${hasText("[data-testid=sidebar]", ALINE.name)}`,
      );
      await press(browser, "Notifications");
      await shot(
        browser,
        "account-change-second-held",
        "Aline signed in, her reads held: nothing of Brennan",
        true,
      );
      await world.api.control("/hold", { held: false });
      await until(browser, "Aline's notices", hasText("body", "Nouvelle réponse du staff"));
      // The balance groups its digits with a narrow no-break space.
      await until(
        browser,
        "Aline's balance",
        `(document.querySelector("[data-testid=balance]")?.textContent ?? "").replace(/\\s/g, "").includes("1250")`,
      );
      const samples = (await browser.execute(STOP_SAMPLING)) as FrameSample[];
      await shot(browser, "account-change-second", "Aline: her own balance and notices");

      assert.ok(samples.length > 10, `only ${samples.length} frames were sampled`);
      for (const [index, sample] of samples.entries()) {
        for (const text of BRENNAN_ONLY)
          assert.ok(!sample.text.includes(text), `frame ${index} shows "${text}":\n${sample.text}`);
        assert.ok(!/\b300\b/.test(sample.balance ?? ""), `frame ${index} shows the balance 300`);
      }
    });
  },
);
