import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { randomBytes } from "node:crypto";
import { existsSync } from "node:fs";
import { chmod, copyFile, mkdir, readlink, rm } from "node:fs/promises";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { promisify } from "node:util";
import { repoRoot } from "../../harness/paths.ts";
import { waitUntil } from "../../harness/ports.ts";
import { hasText, introGone, press, shot, until } from "../harness/page.ts";
import { hostExecutable, startWorld, type World } from "../harness/world.ts";

const run = promisify(execFile);

/** The same launcher built as the next version (`make test-host-e2e` builds it beside the dev build). */
const nextExecutable =
  process.env.TARNWICK_HOST_NEXT_EXE ?? path.join(repoRoot, "build/dev-next/src/app/tarnwick");
const NEXT_VERSION = process.env.TARNWICK_HOST_NEXT_VERSION ?? "1.0.52";
// The stand-in publishes only packages from the folder `make package` fills; this suite's own
// goes there under a name of its own and is removed once the stand-in has taken its copy.
const builtPackages = path.join(repoRoot, "out/packages");

async function versionOf(executable: string): Promise<string> {
  return (await run(executable, ["--version"])).stdout.trim();
}

describe(
  "a real update from the stand-in feed, then the restart into the new version",
  { timeout: 150000 },
  () => {
    let world: World;
    let installed: string;
    before(async () => {
      if (!existsSync(nextExecutable))
        throw new Error(
          `no next-version launcher at ${nextExecutable}: make test-host-e2e builds it`,
        );
      assert.equal(await versionOf(nextExecutable), NEXT_VERSION);
      world = await startWorld();
      // The launcher as a user installed it: a file of theirs that the update may replace.
      installed = path.join(world.home, ".local/share/Tarnwick/tarnwick");
      await mkdir(path.dirname(installed), { recursive: true });
      await copyFile(hostExecutable, installed);
      await chmod(installed, 0o755);

      const name = `host-e2e-${randomBytes(4).toString("hex")}-tarnwick-${NEXT_VERSION}-linux-x86_64`;
      await mkdir(builtPackages, { recursive: true });
      await copyFile(nextExecutable, path.join(builtPackages, name));
      try {
        await world.api.control("/updates/publish", {
          version: NEXT_VERSION,
          package: name,
          platforms: ["linux-x86_64"],
        });
      } finally {
        await rm(path.join(builtPackages, name), { force: true });
      }
    });
    after(async () => world?.close());

    it("downloads under the Update overlay, replaces the launcher's file and restarts into it", async () => {
      const current = await versionOf(installed);
      let browser = await world.launch({ executable: installed });
      // The first check runs a few seconds after start and finds the published release.
      await until(
        browser,
        "the Update overlay",
        `!!document.querySelector("[data-testid=update-overlay]")`,
      );
      const phase = await browser.execute(
        () =>
          (document.querySelector("[data-testid=update-overlay]") as HTMLElement | null)?.dataset
            .phase,
      );
      if (phase === "downloading")
        await shot(
          browser,
          "update-downloading",
          "an update found: the overlay while it downloads",
          true,
        );
      await until(
        browser,
        "the update ready",
        `document.querySelector("[data-testid=update-overlay]")?.dataset.phase === "ready"`,
      );
      const versions = await browser.execute(() =>
        [...document.querySelectorAll("[data-testid=update-versions] span")].map(
          (s) => s.textContent,
        ),
      );
      assert.deepEqual(versions, [`v${current}`, `v${NEXT_VERSION}`]);
      await shot(browser, "update-ready", "the update downloaded and verified: ready to restart");
      assert.equal(
        await versionOf(installed),
        current,
        "nothing replaced before the user restarts",
      );

      const [pid] = await world.launcherPids();
      // The click ends in the launcher replacing its own image, which may take the answer with it.
      await press(browser, "Redémarrer").catch(() => {});
      await waitUntil(
        "the launcher's file replaced",
        async () => (await versionOf(installed)) === NEXT_VERSION,
      );
      // Same process, new image: its program is the file now on disk, not the replaced one.
      await waitUntil(
        "the restart into the new file",
        async () => (await readlink(`/proc/${pid}/exe`)) === installed,
      );

      browser = await world.reattach();
      await until(browser, "the restarted interface", introGone);
      assert.equal(await browser.execute(() => window.api.app.getVersion()), NEXT_VERSION);
      await until(
        browser,
        "the new version label",
        hasText("[data-testid=version-label]", `v${NEXT_VERSION}`),
      );
      assert.deepEqual(await world.launcherPids(), [pid]);
      await shot(browser, "update-restarted", `restarted into v${NEXT_VERSION}`);
    });
  },
);
