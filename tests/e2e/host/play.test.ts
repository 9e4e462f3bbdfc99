import assert from "node:assert/strict";
import { spawn, type ChildProcess } from "node:child_process";
import { existsSync } from "node:fs";
import { copyFile, chmod, mkdir, mkdtemp, readdir, readFile, rm, writeFile } from "node:fs/promises";
import { createConnection } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { remote } from "webdriverio";
import { startDevApi, type DevApi } from "../harness/devapi";
import { outputDir, repoRoot } from "../harness/paths";
import { freePort, waitUntil } from "../harness/ports";

// Play on the real launcher: WebKitGTK under Xvfb, driven through WebKitWebDriver, against the
// stand-in API at the address compiled into the dev build. The game is the stand-in program that
// records its working folder and arguments.
const HOST = process.env.TARNWICK_HOST_EXE ?? path.join(repoRoot, "build/dev/src/app/tarnwick");
// A folder, not the program's path: a command line naming the game would itself count as a
// running game for the launcher's process check.
const RECORDER = path.join(process.env.TARNWICK_RECORDER_DIR ?? path.join(repoRoot, "build/dev/src/game/recorder"), "NanosWorld.exe");
// The dev build has its API address compiled in; a build configured with another port names it here.
const API_PORT = Number(process.env.TARNWICK_HOST_API_PORT ?? 8787);
const MEMBER = { email: "aline@tarnwick.test", password: "aline-dev-2026" };
const SERVER = { id: "srv_tarnwick_main", endpoint: "127.0.0.1:7777" };

type Browser = Awaited<ReturnType<typeof remote>>;

const missing = [HOST, RECORDER].filter((file) => !existsSync(file));

function portInUse(port: number): Promise<boolean> {
  return new Promise((resolve) => {
    const socket = createConnection({ host: "127.0.0.1", port });
    socket.once("connect", () => (socket.destroy(), resolve(true)));
    socket.once("error", () => resolve(false));
  });
}

async function until(browser: Browser, what: string, script: string) {
  await waitUntil(what, async () => Boolean(await browser.execute(`return (${script});`)));
}

async function shot(browser: Browser, name: string) {
  await mkdir(outputDir, { recursive: true });
  await until(
    browser,
    `${name} at rest`,
    `Array.from(document.querySelectorAll("[data-testid=page-transition]")).every((s) => s.dataset.phase === "idle")`,
  );
  // A view that has just changed may not be composited yet; two frames later it is on screen.
  await browser.execute(() => new Promise<void>((done) => requestAnimationFrame(() => requestAnimationFrame(() => done()))));
  await writeFile(path.join(outputDir, `${name}.png`), Buffer.from(await browser.takeScreenshot(), "base64"));
}

/**
 * Whether any process on the machine is named like the game, as the launcher's own check sees it:
 * one would make Play stop at "already running" instead of joining the queue.
 */
async function gameRunningAnywhere(): Promise<boolean> {
  for (const entry of await readdir("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    const [comm, cmdline] = await Promise.all(
      ["comm", "cmdline"].map((file) => readFile(`/proc/${entry}/${file}`, "utf8").catch(() => "")),
    );
    if (`${comm} ${cmdline}`.toLowerCase().includes("nanosworld.exe")) return true;
  }
  return false;
}

/** The recorder writes one hex-encoded UTF-8 line per item: its working folder, then each argument. */
function decodeRecord(text: string): { cwd: string; args: string[] } {
  const [cwd, ...args] = text
    .split("\n")
    .filter((line) => line !== "")
    .map((line) => Buffer.from(line, "hex").toString("utf8"));
  return { cwd: cwd ?? "", args };
}

describe("play in the real host window", { timeout: 240000, skip: missing.length > 0 && `not built: ${missing.join(", ")}` }, () => {
  let home: string;
  let gameFolder: string;
  let record: string;
  let api: DevApi;
  let driver: ChildProcess;
  let browser: Browser;

  before(async () => {
    if (!process.env.DISPLAY) throw new Error("needs a display: run under xvfb-run -a");
    // Other suites drive the same dev build, whose API address is fixed: wait for their turn to end.
    await waitUntil(`port ${API_PORT} free for the dev build's stand-in API`, async () => !(await portInUse(API_PORT)), 2400);
    home = await mkdtemp(path.join(tmpdir(), "tarnwick-host-play-"));
    gameFolder = path.join(home, "Games", "Nanos World");
    record = path.join(home, "game-start.txt");
    await mkdir(gameFolder, { recursive: true });
    await copyFile(RECORDER, path.join(gameFolder, "NanosWorld.exe"));
    await chmod(path.join(gameFolder, "NanosWorld.exe"), 0o755);
    const env = {
      ...process.env,
      HOME: home,
      XDG_CONFIG_HOME: path.join(home, ".config"),
      XDG_DATA_HOME: path.join(home, ".local/share"),
      XDG_CACHE_HOME: path.join(home, ".cache"),
      XDG_RUNTIME_DIR: path.join(home, "run"),
      // Inherited by the launcher and from it by the game it starts.
      TARNWICK_RECORD: record,
    };
    await mkdir(env.XDG_RUNTIME_DIR, { recursive: true, mode: 0o700 });
    api = await startDevApi(API_PORT, home);
    const driverPort = await freePort();
    driver = spawn("WebKitWebDriver", [`--port=${driverPort}`], { env, stdio: "ignore" });
    await waitUntil("WebKitWebDriver", () => portInUse(driverPort));
    browser = await remote({
      hostname: "127.0.0.1",
      port: driverPort,
      path: "/",
      logLevel: "error",
      capabilities: { "webkitgtk:browserOptions": { binary: HOST, args: ["--automation"] } } as WebdriverIO.Capabilities,
    });
  });

  after(async () => {
    await browser?.deleteSession().catch(() => {});
    driver?.kill("SIGTERM");
    await api?.stop();
    // The web view may still be writing its shader cache while it goes.
    if (home) await rm(home, { recursive: true, force: true, maxRetries: 10 });
  });

  it("queues on Play and the admission starts the stand-in game with +connect and host:port", async () => {
    await until(browser, "the sign-in screen", `!!document.querySelector("[data-testid=app-frame]") && !document.querySelector("[data-testid=intro]")`);
    // The game folder, as the settings page would have stored it.
    await browser.execute((folder: string) => window.api.store.set("gamePath", folder), gameFolder);

    const field = async (label: string) => browser.$(`//label[normalize-space()="${label}"]/following::input[1]`);
    await (await field("Adresse email")).setValue(MEMBER.email);
    await (await field("Mot de passe")).setValue(MEMBER.password);
    await (await browser.$("button=Connexion")).click();
    await until(browser, "Play enabled", `(() => { const b = document.querySelector("[data-testid=play-button]"); return !!b && !b.disabled && b.textContent.includes("Jouer"); })()`);
    await shot(browser, "host-play-hub");

    // Other suites on this machine start stand-in games of their own; wait until none is left.
    await waitUntil("no other Nanos World running", async () => !(await gameRunningAnywhere()), 2400);
    // Every queue request the page makes from here on, to tell the stream from polling.
    await browser.execute(() => {
      const seen: string[] = ((window as unknown as { __queueRequests: string[] }).__queueRequests = []);
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) if (entry.name.includes("/queue/")) seen.push(new URL(entry.name).pathname);
      }).observe({ type: "resource" });
    });
    await (await browser.$("[data-testid=play-button]")).click();
    await until(browser, "the queue panel", `/^Position \\d+ \\/ \\d+$/.test(document.querySelector("[data-testid=queue-detail]")?.textContent ?? "")`);
    await shot(browser, "host-play-queue");

    // The stand-in's own queue also lets players in on a timer; either way the admission is its.
    try {
      await api.control("/queue/admit", { serverId: SERVER.id, user: MEMBER.email });
    } catch (error) {
      const queue = await api.control<{ admitted: Array<{ userId: string }> }>(`/queue?serverId=${SERVER.id}`);
      if (queue.admitted.length === 0) throw error;
    }

    await waitUntil("the game started", async () => existsSync(record));
    const started = decodeRecord(await readFile(record, "utf8"));
    assert.deepEqual(started, { cwd: gameFolder, args: ["+connect", SERVER.endpoint] });

    // The admission came over the event stream in WebKitGTK too: nothing had to poll.
    const queueRequests = (await browser.execute(() => (window as unknown as { __queueRequests: string[] }).__queueRequests)) as string[];
    assert.ok(queueRequests.includes("/api/queue/join"), queueRequests.join(" "));
    assert.equal(queueRequests.filter((name) => name === "/api/queue/status").length, 0, queueRequests.join(" "));

    await until(browser, "Play again", `!!document.querySelector("[data-testid=play-button]")`);
    assert.equal(await browser.execute(() => document.querySelector("[data-testid=queue-panel]") === null), true);
    await shot(browser, "host-play-launched");
  });
});
