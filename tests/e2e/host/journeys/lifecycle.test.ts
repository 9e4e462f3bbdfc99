import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { readdir } from "node:fs/promises";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { waitUntil } from "../../harness/ports.ts";
import { introGone, until } from "../harness/page.ts";
import { startWorld, type World } from "../harness/world.ts";
import { APP_ID, NEXT_VERSION } from "../harness/identity.ts";

/** The stand-in's made-up package is 256 KiB: at this rate it takes 32 s to arrive. */
const SLOW_RATE = 8 * 1024;
const PACKAGE_SECONDS = (256 * 1024) / SLOW_RATE;

function running(pid: number): boolean {
  return existsSync(`/proc/${pid}`);
}

describe(
  "the launcher's life ends with its window, and every request is answered",
  { timeout: 180000 },
  () => {
    let world: World;
    let updates: string;
    before(async () => {
      world = await startWorld();
      updates = path.join(world.env.XDG_CACHE_HOME!, APP_ID, "updates");
    });
    after(async () => world?.close());

    const filesIn = async (folder: string) => (existsSync(folder) ? readdir(folder) : []);

    it("stores a draft holding half an emoji, and reads it back with U+FFFD in its place", async () => {
      const browser = await world.launch();
      const back = await browser.execute(async () => {
        await window.api.store.set("recruitmentDraft:e2e", { motivation: "Je suis motivé \ud83d" });
        return window.api.store.get("recruitmentDraft:e2e");
      });
      assert.deepEqual(back, { motivation: "Je suis motivé \ufffd" });
      assert.match(await world.readSettingsText(), /Je suis motivé \ufffd/);
    });

    it("closed during a slow update download: gone at once, its bytes kept for the next start but never as the package, and the next start opens a window", async () => {
      await world.api.control("/updates/publish", {
        version: NEXT_VERSION,
        platforms: ["linux-x86_64"],
        bytesPerSecond: SLOW_RATE,
      });
      // The lock is kept, as for a user's launcher: a start after the close must not hand over to it.
      let browser = await world.launch({ args: ["--single-instance"] });
      await until(
        browser,
        "the download under way",
        `document.querySelector("[data-testid=update-overlay]")?.dataset.phase === "downloading"`,
      );
      await waitUntil("the partial package on disk", async () =>
        (await filesIn(updates)).some((f) => f.endsWith(".partial")),
      );
      const [pid] = await world.launcherPids();
      assert.ok(pid);

      // Gone long before the package could have arrived: it did not wait for the download.
      const closed = Date.now();
      void browser.execute(() => window.api.window.close()).catch(() => {});
      await waitUntil(
        "the launcher process gone",
        async () => !running(pid!),
        PACKAGE_SECONDS * 10,
      );
      console.log(
        `# launcher gone ${Date.now() - closed} ms after its window closed; the package was ${PACKAGE_SECONDS} s from complete`,
      );
      // What arrived waits to be resumed, with its address and validator; nothing counts as
      // the verified package.
      assert.deepEqual(
        (await filesIn(updates)).sort(),
        [
          `tarnwick-${NEXT_VERSION}-linux-x86_64.partial`,
          `tarnwick-${NEXT_VERSION}-linux-x86_64.partial.json`,
        ],
        "the aborted download's bytes and record, and nothing else",
      );

      browser = await world.launch({ args: ["--single-instance"] });
      await until(browser, "the next start's interface", introGone);
      assert.equal((await world.launcherPids()).length, 1);
    });
  },
);
