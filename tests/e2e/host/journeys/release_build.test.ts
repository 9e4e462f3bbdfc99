import assert from "node:assert/strict";
import { execFile, spawn, type ChildProcess } from "node:child_process";
import { existsSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { promisify } from "node:util";
import { remote } from "webdriverio";
import { repoRoot } from "../../harness/paths.ts";
import { waitUntil } from "../../harness/ports.ts";
import { startDriver, startWorld, type World } from "../harness/world.ts";

const run = promisify(execFile);

/** The launcher configured with the `release` preset (`make test-host-e2e` builds it). */
const releaseExecutable =
  process.env.TARNWICK_HOST_RELEASE_EXE ??
  path.join(repoRoot, "build/release-check/src/app/tarnwick");

function exitCode(child: ChildProcess): Promise<number | null> {
  return new Promise((resolve, reject) => {
    child.once("error", reject);
    child.once("exit", (code) => resolve(code));
  });
}

describe("a release build knows no test machinery", { timeout: 180000 }, () => {
  let world: World;
  const ended: Array<() => void> = [];
  before(async () => {
    if (!existsSync(releaseExecutable))
      throw new Error(
        `no release-configured launcher at ${releaseExecutable}: make test-host-e2e builds it`,
      );
    world = await startWorld();
  });
  after(async () => {
    for (const end of ended.reverse()) end();
    await world?.close();
  });

  it("does not offer the test switches", async () => {
    const help = (await run(releaseExecutable, ["--help"])).stdout;
    assert.doesNotMatch(help, /--automation|--single-instance/);
  });

  it("started with --automation, it cannot be driven by WebKitWebDriver and keeps its lock", async () => {
    // How long this machine takes to hand a dev launcher to the driver.
    const devStarted = Date.now();
    await world.launch();
    const devSession = Date.now() - devStarted;
    await world.quit();

    const driver = await startDriver(world.env);
    ended.push(() => void driver.stop());
    const outcome: { session: "pending" | "created" | "refused" } = { session: "pending" };
    remote({
      hostname: "127.0.0.1",
      port: driver.port,
      path: "/",
      logLevel: "silent",
      connectionRetryCount: 0,
      connectionRetryTimeout: 600000,
      capabilities: {
        "webkitgtk:browserOptions": { binary: releaseExecutable, args: ["--automation"] },
      } as WebdriverIO.Capabilities,
    }).then(
      () => (outcome.session = "created"),
      () => (outcome.session = "refused"),
    );

    // The launcher the driver started runs as a product does: its window, and the lock.
    let launcher = 0;
    await waitUntil("the release launcher started by the driver", async () => {
      const { stdout } = await run("ps", ["-o", "pid=", "--ppid", String(driver.pid)]).catch(
        () => ({ stdout: "" }),
      );
      launcher = Number(stdout.trim().split(/\s+/)[0] ?? 0);
      return launcher > 0;
    });
    ended.push(() => process.kill(launcher, "SIGKILL"));
    await waitUntil(
      "its window",
      async () =>
        (
          await run("xdotool", ["search", "--onlyvisible", "--pid", String(launcher)]).catch(
            () => ({ stdout: "" }),
          )
        ).stdout.trim() !== "",
    );
    const second = spawn(releaseExecutable, ["--automation"], { env: world.env, stdio: "ignore" });
    ended.push(() => second.kill("SIGKILL"));
    let code: number | null | undefined;
    void exitCode(second).then((c) => (code = c));
    await waitUntil("the second start handing over", async () => code !== undefined).catch(
      () => {},
    );
    assert.equal(code, 0, "--automation skipped the lock: a second start ran beside the first");

    // A dev launcher is in the driver's hands by now, several times over.
    await new Promise((resolve) => setTimeout(resolve, Math.max(3 * devSession, 10000)));
    assert.equal(
      outcome.session,
      "pending",
      `the release launcher was ${outcome.session === "created" ? "driven" : "refused"} by the driver`,
    );
  });
});
