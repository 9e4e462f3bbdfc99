import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { after, before, describe, it } from "node:test";
import { hasText, introGone, shot, signIn, until } from "../harness/page.ts";
import { ALINE, hostExecutable, startWorld, type World } from "../harness/world.ts";

/** Starts the launcher as the system does for a link, and gives its exit status. */
function secondStart(world: World, args: string[]): Promise<number | null> {
  return new Promise((resolve, reject) => {
    const child = spawn(hostExecutable, args, { env: world.env, stdio: "ignore" });
    child.once("error", reject);
    child.once("exit", (code) => resolve(code));
  });
}

describe(
  "a payment's deep link handed to the running launcher by a second start",
  { timeout: 300000 },
  () => {
    let world: World;
    before(async () => (world = await startWorld()));
    after(async () => world?.close());

    it("routes the running launcher to the shop's success dialog and the second start ends with 0", async () => {
      // This session keeps the single-instance lock, as a launcher started by the user does.
      const browser = await world.launch({ args: ["--single-instance"] });
      await signIn(browser, ALINE);
      await until(
        browser,
        "the hub",
        `${introGone} && ${hasText("[data-testid=sidebar]", ALINE.name)}`,
      );
      const running = await world.launcherPids();
      assert.equal(running.length, 1);

      assert.equal(
        await secondStart(world, ["tarnwick://boutique/success?session_id=cs_host_e2e"]),
        0,
      );
      await until(
        browser,
        "the payment's success dialog",
        hasText("[role=dialog]", "Paiement réussi"),
      );
      assert.deepEqual(await world.launcherPids(), running, "the same launcher, and no other");
      await shot(
        browser,
        "deep-link-payment-success",
        "a second start with the payment's link: the shop's success dialog",
      );
    });
  },
);
