import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { suiteJourney } from "../harness/index.ts";

// A member with both accounts linked, from the stand-in's fixtures.
const MEMBER = { email: "aline@tarnwick.test", password: "aline-dev-2026" };

describe("session journey", { timeout: 180000 }, () => {
  const journey = suiteJourney();

  it("signs in with remember on, survives a reload, and a refused session lands back on sign-in", async () => {
    const { page } = journey;
    await journey.open();
    const signInTitle = page.getByRole("heading", { name: "Se connecter" });
    await signInTitle.waitFor();
    assert.equal((await journey.settings()).authToken, undefined);
    await journey.screen("sign-in");

    await journey.signIn(MEMBER, { remember: true });
    const stored = (await journey.settings()).authToken;
    assert.equal(typeof stored, "string");
    await journey.screen("hub-after-sign-in");

    // A launcher start: a fresh page load drops everything in memory; the remembered session comes back.
    await journey.open();
    await page.getByTestId("hub").waitFor();
    assert.equal((await journey.settings()).authToken, stored);
    await journey.screen("hub-restored");

    // The stand-in starts over from its fixtures and so no longer knows the token: the next request
    // meets a 401 and the user is back at sign-in.
    await journey.api.control("/reset", {});
    await signInTitle.waitFor({ timeout: 60000 });
    await journey.ready();
    await page.waitForFunction(() => !("authToken" in window.__tarnwickStandIn!.settings()));
    await journey.screen("sign-in-after-refusal");
  });
});
