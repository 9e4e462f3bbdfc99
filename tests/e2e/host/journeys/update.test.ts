import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { randomBytes } from "node:crypto";
import { existsSync } from "node:fs";
import { chmod, copyFile, mkdir, readFile, readdir, readlink, rm, stat } from "node:fs/promises";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { promisify } from "node:util";
import { repoRoot } from "../../harness/paths.ts";
import { waitUntil } from "../../harness/ports.ts";
import { hasText, introGone, press, shot, until } from "../harness/page.ts";
import {
  attachTo,
  hostExecutable,
  startWorld,
  type Browser,
  type World,
} from "../harness/world.ts";
import { APP_ID, NEXT_VERSION } from "../harness/identity.ts";

const run = promisify(execFile);

/** The same launcher built as the next version (`make test-host-e2e` builds it beside the dev build). */
const nextExecutable =
  process.env.TARNWICK_HOST_NEXT_EXE ?? path.join(repoRoot, "build/dev-next/src/app/tarnwick");
// The stand-in publishes only packages from the folder `make package` fills; this suite's own
// goes there under a name of its own and is removed once the stand-in has taken its copy.
const builtPackages = path.join(repoRoot, "out/packages");

async function versionOf(executable: string): Promise<string> {
  return (await run(executable, ["--version"])).stdout.trim();
}

/** A user's copy of the launcher that an update may replace, and the next version published. */
async function installAndPublish(world: World, publish: Record<string, unknown> = {}) {
  const installed = path.join(world.home, ".local/share/Tarnwick/tarnwick");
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
      ...publish,
    });
  } finally {
    await rm(path.join(builtPackages, name), { force: true });
  }
  return installed;
}

interface SeenRequest {
  path: string;
  range?: string;
}
/**
 * Restart from the ready overlay: the launcher replaces its own file and restarts into it (the
 * same process, a new image). The session on the new image, its interface shown.
 */
async function restartIntoNextVersion(
  world: World,
  browser: Browser,
  installed: string,
): Promise<Browser> {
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
  const restarted = await world.reattach();
  await until(restarted, "the restarted interface", introGone);
  assert.equal(await restarted.execute(() => window.api.app.getVersion()), NEXT_VERSION);
  return restarted;
}

async function packageRequests(world: World): Promise<SeenRequest[]> {
  const seen = await world.api.control<{ requests: SeenRequest[] }>("/requests");
  return seen.requests.filter((r) => r.path.startsWith("/api/updates/files/"));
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
      installed = await installAndPublish(world);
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
      browser = await restartIntoNextVersion(world, browser, installed);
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

describe(
  "a download cut at 60 %, the launcher closed and started again: the rest is fetched by range",
  { timeout: 180000 },
  () => {
    let world: World;
    let installed: string;
    before(async () => {
      assert.equal(await versionOf(nextExecutable), NEXT_VERSION);
      world = await startWorld();
      installed = await installAndPublish(world, { cutAt: 0.6 });
    });
    after(async () => world?.close());

    it("keeps the partial file across the restart, resumes it, verifies and installs", async () => {
      const size = (await stat(nextExecutable)).size;
      const updates = path.join(world.env.XDG_CACHE_HOME!, `${APP_ID}/updates`);
      const partial = path.join(updates, `tarnwick-${NEXT_VERSION}-linux-x86_64.partial`);
      let browser = await world.launch({ executable: installed });
      // The cut transfer leaves its bytes; the service then goes away, so this launcher's own
      // next cycles cannot go on with them: only the next start does.
      await waitUntil("the cut transfer's partial file", async () => {
        const [request] = await packageRequests(world);
        return request !== undefined && (await stat(partial)).size === Math.floor(size * 0.6);
      });
      await world.api.control("/outage", { down: true });
      await until(
        browser,
        "the broken download's error toast",
        hasText("[data-testid=toast]", "Impossible de contacter le serveur de mises à jour."),
      );
      await shot(browser, "update-cut", "the download broke off at 60 %: the error toast");
      const held = (await stat(partial)).size;
      assert.equal(held, Math.floor(size * 0.6), "the bytes received are kept");
      assert.deepEqual(
        (await readdir(updates)).sort(),
        [
          `tarnwick-${NEXT_VERSION}-linux-x86_64.partial`,
          `tarnwick-${NEXT_VERSION}-linux-x86_64.partial.json`,
        ],
        "nothing counted as verified",
      );

      await world.quit();
      await world.api.control("/outage", { down: false });
      browser = await world.launch({ executable: installed });
      await until(
        browser,
        "the update ready",
        `document.querySelector("[data-testid=update-overlay]")?.dataset.phase === "ready"`,
      );
      const requests = await packageRequests(world);
      assert.deepEqual(
        requests.map((r) => r.range),
        [undefined, `bytes=${held}-`],
        "one whole request, then one for the rest",
      );
      await shot(browser, "update-resumed", "the rest fetched by range and verified: ready");

      await restartIntoNextVersion(world, browser, installed);
      assert.deepEqual(await readdir(updates), [], "the installed package is gone");
    });
  },
);

describe(
  "an old release's package replayed under a newer version number",
  { timeout: 120000 },
  () => {
    let world: World;
    let installed: string;
    before(async () => {
      world = await startWorld();
      // Signed as 1.0.50 (its trusted comment names it), announced as 9.9.9.
      installed = await installAndPublish(world, { version: "9.9.9", signedAs: "1.0.50" });
    });
    after(async () => world?.close());

    it("is refused before a byte of it is fetched, and the player is told", async () => {
      const browser = await world.launch({ executable: installed });
      await until(
        browser,
        "the refusal's error toast",
        hasText(
          "[data-testid=toast]",
          "La signature de la mise à jour ne correspond pas au fichier publié.",
        ),
      );
      await shot(browser, "update-replay-refused", "a replayed old package: refused, the toast");
      assert.deepEqual(await packageRequests(world), [], "nothing was downloaded");
      assert.equal(await versionOf(installed), await versionOf(hostExecutable));
    });
  },
);

/** The launcher processes running `executable` (the one a rollback started is nobody's child). */
async function processesOf(executable: string): Promise<number[]> {
  const pids: number[] = [];
  for (const entry of await readdir("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    const program = await readlink(`/proc/${entry}/exe`).catch(() => "");
    if (program === executable) pids.push(Number(entry));
  }
  return pids;
}

describe(
  "a new version that ends at start: the previous one comes back, says so and is not offered it again",
  { timeout: 180000 },
  () => {
    let world: World;
    let installed: string;
    let restored: number | undefined;
    before(async () => {
      assert.equal(await versionOf(nextExecutable), NEXT_VERSION);
      // The test build of the next version ends before anything starts (the previous one, the
      // same build as another version, ignores it).
      process.env.TARNWICK_TEST_EXIT_AT_START = NEXT_VERSION;
      try {
        world = await startWorld();
      } finally {
        delete process.env.TARNWICK_TEST_EXIT_AT_START;
      }
      installed = await installAndPublish(world);
    });
    after(async () => {
      if (restored !== undefined) {
        process.kill(restored, "SIGTERM");
        await waitUntil("the restored launcher ended", async () => {
          const pids = await processesOf(installed);
          return !pids.includes(restored!);
        });
      }
      await world?.close();
    });

    it("rolls the update back, tells the player in their language, and checks on without it", async () => {
      const current = await versionOf(installed);
      const state = path.join(world.env.XDG_STATE_HOME!, `${APP_ID}/update`);
      let browser = await world.launch({ executable: installed });
      await until(
        browser,
        "the update ready",
        `document.querySelector("[data-testid=update-overlay]")?.dataset.phase === "ready"`,
      );
      const [pid] = await world.launcherPids();
      await press(browser, "Redémarrer").catch(() => {});
      // The new image ends at once; the watcher the old one left puts it back and starts it.
      await waitUntil("the launcher that ended at start", async () => {
        const alive = await readlink(`/proc/${pid}/exe`).catch(() => null);
        return alive === null;
      });
      await waitUntil("the previous launcher back in place and started", async () => {
        [restored] = (await processesOf(installed)).filter((p) => p !== pid);
        return restored !== undefined && (await versionOf(installed)) === current;
      });
      assert.equal(existsSync(`${installed}.previous`), false, "nothing is left beside it");
      const feedRequests = async () =>
        (await world.api.control<{ requests: SeenRequest[] }>("/requests")).requests.filter((r) =>
          r.path.startsWith("/api/updates/launcher/"),
        ).length;
      const checksBefore = await feedRequests();

      // It keeps the inspector address it was started with.
      const attached = await attachTo(world.env, restored!, "the restored launcher");
      browser = attached.browser;
      try {
        await until(browser, "the restored interface", introGone);
        assert.equal(await browser.execute(() => window.api.app.getVersion()), current);
        await until(
          browser,
          "the notice of the update undone",
          hasText(
            "[data-testid=toast]",
            `La mise à jour vers la version ${NEXT_VERSION} n'a pas pu démarrer et a été annulée`,
          ),
        );
        await shot(browser, "update-rolled-back", `v${NEXT_VERSION} could not start: undone`);
        // The feed still announces it; the restored launcher's checks (the frame's one at once,
        // the schedule's first) pass it by, and an offer would show the overlay at once.
        const overlayShown = () =>
          browser.execute(() => !!document.querySelector("[data-testid=update-overlay]"));
        await waitUntil(
          "the restored launcher's first checks, or an offer",
          async () => (await overlayShown()) || (await feedRequests()) >= checksBefore + 2,
        );
        assert.equal(await overlayShown(), false, "the broken version is not offered again");
        assert.equal((await packageRequests(world)).length, 1, "nor downloaded again");
        const record = JSON.parse(await readFile(path.join(state, "rolled-back.json"), "utf8"));
        assert.deepEqual(record, { version: NEXT_VERSION, told: true });
        await browser.deleteSession().catch(() => {});
      } finally {
        await attached.driver.stop();
      }
    });
  },
);
