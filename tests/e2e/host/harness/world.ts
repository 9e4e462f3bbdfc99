import { spawn, type ChildProcess } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { copyFile, mkdir, mkdtemp, readFile, realpath, rm, writeFile } from "node:fs/promises";
import { createConnection } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { remote } from "webdriverio";
import { startDevApi, type DevApi } from "../../harness/devapi.ts";
import { repoRoot } from "../../harness/paths.ts";
import { freePort, waitUntil } from "../../harness/ports.ts";
import { APP_ID } from "./identity.ts";

export type Browser = Awaited<ReturnType<typeof remote>>;

/** The launcher built by `make host`; TARNWICK_HOST_EXE points the suite at another build. */
export const hostExecutable =
  process.env.TARNWICK_HOST_EXE ?? path.join(repoRoot, "build/dev/src/app/tarnwick");

// The dev build carries its web API address (http://127.0.0.1:8787/api) inside it, in the
// interface bundle and in the page's content security policy, so its stand-in must listen there.
// A build configured with another port names it in TARNWICK_HOST_API_PORT.
export const API_PORT = Number(process.env.TARNWICK_HOST_API_PORT ?? 8787);
export const API_ORIGIN = `http://127.0.0.1:${API_PORT}`;

const FIXTURE_GAME = path.join(import.meta.dirname, "../fixtures/game/NanosWorld.exe");

export const ALINE = { email: "aline@tarnwick.test", password: "aline-dev-2026", name: "Aline" };

export interface LaunchOptions {
  /** The launcher's file (default: the build's); the update journey runs a copy it may replace. */
  executable?: string;
  /** Extra arguments after "--automation". */
  args?: string[];
}

export interface WorldOptions {
  /**
   * A private session bus with gnome-keyring that has no default keyring yet: storing a secret
   * there makes it prompt for a new keyring's password, and nobody here answers.
   */
  promptingKeyring?: boolean;
  /**
   * The stand-in NanosWorld.exe in "Games/Nanos World" under HOME (a folder name with a space, as
   * Steam's has); `gameFolder` gives that folder's real path.
   */
  game?: boolean;
}

export interface World {
  home: string;
  /** With `promptingKeyring`: the methods called on the Secret Service so far, by name. */
  secretServiceCalls(): Promise<string[]>;
  /** The environment of the launcher and of anything it starts. */
  env: NodeJS.ProcessEnv;
  api: DevApi;
  /** The launcher's settings file under the temporary XDG_CONFIG_HOME. */
  settingsFile: string;
  /** The current WebDriver session; one launcher process per session. */
  browser: Browser;
  /** Starts the launcher in a new WebDriver session and waits for the interface's frame. */
  launch(options?: LaunchOptions): Promise<Browser>;
  /**
   * After the launcher replaced its own program image (the restart of an update), drives the new
   * one: its first session is gone with the old image, so a second driver attaches to the
   * inspector address the launcher inherited.
   */
  reattach(): Promise<Browser>;
  /** Ends the session, and with it the launcher process. */
  quit(): Promise<void>;
  /** Process ids of the launchers the driver started that are still alive. */
  launcherPids(): Promise<number[]>;
  /** With `game`: the folder that holds the stand-in game. */
  gameFolder: string;
  writeSettings(values: Record<string, unknown>): Promise<void>;
  readSettingsText(): Promise<string>;
  close(): Promise<void>;
}

function portAnswers(port: number): Promise<boolean> {
  return new Promise((resolve) => {
    const socket = createConnection({ host: "127.0.0.1", port });
    socket.once("connect", () => (socket.destroy(), resolve(true)));
    socket.once("error", () => resolve(false));
  });
}

export interface Driver {
  port: number;
  /** Its process id: the launchers it starts are its children. */
  pid: number | undefined;
  /** Ends it and waits for its exit. */
  stop(): Promise<void>;
}

/** A WebKitWebDriver on a free port, with `args` after the port, once it answers there. */
export async function startDriver(env: NodeJS.ProcessEnv, args: string[] = []): Promise<Driver> {
  const port = await freePort();
  const driver = spawn("WebKitWebDriver", [`--port=${port}`, ...args], { env, stdio: "ignore" });
  let exited = false;
  const gone = new Promise<void>((resolve) =>
    driver.once("exit", () => {
      exited = true;
      resolve();
    }),
  );
  const stop = async () => {
    if (exited) return;
    driver.kill("SIGTERM");
    await gone;
  };
  try {
    await waitUntil("WebKitWebDriver", async () => {
      if (exited)
        throw new Error("WebKitWebDriver ended at start (is webkit2gtk-driver installed?)");
      return portAnswers(port);
    });
  } catch (error) {
    await stop();
    throw error;
  }
  return { port, pid: driver.pid, stop };
}

/** Waits until the launcher `session` drives shows the interface's frame. */
async function frameShown(session: Browser): Promise<void> {
  await waitUntil("the interface's frame", async () =>
    Boolean(await session.execute(() => !!document.querySelector("[data-testid=app-frame]"))),
  );
}

/** The stand-in API on the dev build's port, with the queue left to the control surface. */
async function startApi(home: string): Promise<DevApi> {
  // Suites run one after the other; another engineer's stand-in may still be going away.
  try {
    await waitUntil(`port ${API_PORT} free`, async () => !(await portAnswers(API_PORT)), 1200);
  } catch {
    throw new Error(
      `port ${API_PORT} is taken by another process; the dev build's web API address is compiled in, so these journeys need it: stop that process and run again`,
    );
  }
  return startDevApi(home, { port: API_PORT, args: ["--queue-tick", "0"] });
}

/** The launcher and the web view's own processes under it, which write into HOME until they end. */
async function processTree(roots: number[]): Promise<number[]> {
  const all: number[] = [];
  for (
    let level = roots;
    level.length > 0;
    level = (await Promise.all(level.map(childPids))).flat()
  )
    all.push(...level);
  return all;
}

/** Still running: present and not a zombie waiting for its parent. */
function alive(pid: number): boolean {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    return stat.slice(stat.lastIndexOf(")") + 2, stat.lastIndexOf(")") + 3) !== "Z";
  } catch {
    return false;
  }
}

function childPids(parent: number): Promise<number[]> {
  return new Promise((resolve) => {
    const ps = spawn("ps", ["-o", "pid=", "--ppid", String(parent)], {
      stdio: ["ignore", "pipe", "ignore"],
    });
    let text = "";
    ps.stdout.on("data", (chunk) => (text += String(chunk)));
    ps.once("exit", () => resolve(text.split(/\s+/).filter(Boolean).map(Number)));
  });
}

async function installGame(home: string): Promise<string> {
  const folder = path.join(home, "Games", "Nanos World");
  await mkdir(folder, { recursive: true });
  await copyFile(FIXTURE_GAME, path.join(folder, "NanosWorld.exe"));
  return realpath(folder);
}

/** Calls a method of the Secret Service on `env`'s session bus with gdbus. */
/**
 * A session on a launcher that runs without a driver of its own (one restarted into a new image,
 * or started again by the installer's watcher), through the inspector address it was started with.
 * The new image starts its inspector afresh, so this asks until it answers.
 */
export async function attachTo(
  env: NodeJS.ProcessEnv,
  pid: number,
  what: string,
): Promise<{ browser: Browser; driver: Driver }> {
  const environ = (await readFile(`/proc/${pid}/environ`, "utf8")).split("\0");
  const inspector = environ
    .find((entry) => entry.startsWith("WEBKIT_INSPECTOR_SERVER="))
    ?.split("=")[1];
  if (!inspector) throw new Error(`${what} has no inspector address to attach to`);
  const driver = await startDriver(env, [`--target=${inspector}`]);
  let browser: Browser | undefined;
  try {
    await waitUntil(
      `a session on ${what}`,
      async () => {
        browser = await remote({
          hostname: "127.0.0.1",
          port: driver.port,
          path: "/",
          logLevel: "silent",
          connectionRetryCount: 0,
          capabilities: {},
        });
        return true;
      },
      200,
    );
  } catch (error) {
    await driver.stop();
    throw error;
  }
  return { browser: browser!, driver };
}

export function callSecretService(
  env: NodeJS.ProcessEnv,
  method: string[],
): Promise<{ ok: boolean; out: string }> {
  return new Promise((resolve) => {
    let out = "";
    const call = spawn(
      "gdbus",
      [
        "call",
        "--session",
        "--dest",
        "org.freedesktop.secrets",
        "--object-path",
        "/org/freedesktop/secrets",
        "--method",
        ...method,
      ],
      { env, stdio: ["ignore", "pipe", "ignore"] },
    );
    call.stdout.on("data", (chunk) => (out += String(chunk)));
    call.once("exit", (code) => resolve({ ok: code === 0, out }));
  });
}

/** dbus-daemon and gnome-keyring for `promptingKeyring`, and a monitor of what the Secret Service is asked. */
async function startKeyring(
  home: string,
  env: NodeJS.ProcessEnv,
  cleanups: Array<() => Promise<unknown>>,
): Promise<string> {
  const socket = path.join(home, "run", "bus");
  env.DBUS_SESSION_BUS_ADDRESS = `unix:path=${socket}`;
  const end = (child: ChildProcess) => async () => {
    if (child.exitCode !== null || child.signalCode !== null) return;
    const gone = new Promise<void>((resolve) => child.once("exit", () => resolve()));
    child.kill("SIGTERM");
    await gone;
  };
  const bus = spawn(
    "dbus-daemon",
    ["--session", "--nofork", `--address=${env.DBUS_SESSION_BUS_ADDRESS}`],
    { env, stdio: "ignore" },
  );
  cleanups.push(end(bus));
  await waitUntil("the session bus", async () => existsSync(socket));
  const calls = path.join(home, "secret-service-calls.txt");
  const monitor = spawn(
    "sh",
    ["-c", `exec stdbuf -oL dbus-monitor "destination='org.freedesktop.secrets'" > '${calls}'`],
    { env, stdio: "ignore" },
  );
  cleanups.push(end(monitor));
  await waitUntil("the bus monitor", async () => existsSync(calls));
  await new Promise<void>((resolve, reject) => {
    const keyring = spawn(
      "gnome-keyring-daemon",
      ["--start", "--components=secrets", "--daemonize"],
      { env, stdio: "ignore" },
    );
    keyring.once("error", reject);
    keyring.once("exit", () => resolve());
  });
  const answers = async () => (await callSecretService(env, ["org.freedesktop.DBus.Peer.Ping"])).ok;
  await waitUntil("the Secret Service", answers);
  return calls;
}

/**
 * One suite's world: a temporary HOME with its own XDG folders, the stand-in API, and
 * WebKitWebDriver, which starts the real launcher for each session. Nothing outside the
 * temporary HOME is read or written, not even the desktop keyring.
 */
export async function startWorld(options: WorldOptions = {}): Promise<World> {
  if (!process.env.DISPLAY)
    throw new Error("the real launcher needs a display: run under xvfb-run -a");
  if (!existsSync(hostExecutable))
    throw new Error(`no launcher at ${hostExecutable}: run make host`);
  const home = await mkdtemp(path.join(tmpdir(), "tarnwick-host-e2e-"));
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    HOME: home,
    XDG_CONFIG_HOME: path.join(home, ".config"),
    XDG_DATA_HOME: path.join(home, ".local/share"),
    XDG_CACHE_HOME: path.join(home, ".cache"),
    XDG_STATE_HOME: path.join(home, ".local/state"),
    XDG_RUNTIME_DIR: path.join(home, "run"),
    // No session bus: the token key then lives in the temporary HOME, never in a real keyring.
    DBUS_SESSION_BUS_ADDRESS: `unix:path=${path.join(home, "run/no-bus")}`,
    NO_AT_BRIDGE: "1",
  };
  await mkdir(env.XDG_RUNTIME_DIR!, { recursive: true, mode: 0o700 });
  const settingsFile = path.join(env.XDG_CONFIG_HOME!, APP_ID, "settings.json");

  const cleanups: Array<() => Promise<unknown>> = [
    () => rm(home, { recursive: true, force: true, maxRetries: 10 }),
  ];
  const close = async () => {
    for (const cleanup of cleanups.reverse()) await cleanup().catch(() => {});
    cleanups.length = 0;
  };
  let callsFile: string | undefined;
  let gameFolder: string | undefined;
  try {
    // The keyring goes last in the clean-ups, after every launcher that may speak to it.
    if (options.promptingKeyring) callsFile = await startKeyring(home, env, cleanups);
    if (options.game) gameFolder = await installGame(home);
    const api = await startApi(home);
    cleanups.push(() => api.stop());
    const driver = await startDriver(env);
    cleanups.push(driver.stop);

    let session: Browser | undefined;
    // Set once the launcher restarted into a new image: the driver that started it no longer
    // controls it, so ending the session does not end it.
    let reattached = false;
    const launcherPids = async () => (driver.pid ? childPids(driver.pid) : []);
    const quit = async () => {
      const before = await launcherPids();
      if (!session && before.length === 0) return;
      const tree = await processTree(before);
      const ending = session;
      session = undefined;
      await ending?.deleteSession().catch(() => {});
      if (reattached) for (const pid of before) process.kill(pid, "SIGTERM");
      reattached = false;
      // The next session must not meet the last launcher's window or lock.
      await waitUntil("the launcher ended", async () => !tree.some(alive));
    };
    cleanups.push(quit);

    const reattach = async () => {
      const [pid] = await launcherPids();
      if (pid === undefined) throw new Error("no launcher left to attach to");
      session = undefined;
      reattached = true;
      const attached = await attachTo(env, pid, "the restarted launcher");
      cleanups.push(attached.driver.stop);
      session = attached.browser;
      await frameShown(session);
      return session;
    };

    const world: World = {
      home,
      async secretServiceCalls() {
        if (!callsFile) return [];
        return (await readFile(callsFile, "utf8"))
          .split("\n")
          .flatMap((line) => line.match(/member=(\w+)$/)?.[1] ?? []);
      },
      env,
      api,
      settingsFile,
      get browser() {
        if (!session) throw new Error("no launcher running: call launch() first");
        return session;
      },
      async launch(options = {}) {
        await quit();
        session = await remote({
          hostname: "127.0.0.1",
          port: driver.port,
          path: "/",
          logLevel: "error",
          connectionRetryCount: 0,
          capabilities: {
            "webkitgtk:browserOptions": {
              binary: options.executable ?? hostExecutable,
              args: ["--automation", ...(options.args ?? [])],
            },
          } as WebdriverIO.Capabilities,
        });
        await frameShown(session);
        return session;
      },
      reattach,
      quit,
      launcherPids,
      get gameFolder() {
        if (!gameFolder) throw new Error("no game in this world: start it with { game: true }");
        return gameFolder;
      },
      async writeSettings(values) {
        await mkdir(path.dirname(settingsFile), { recursive: true });
        await writeFile(settingsFile, JSON.stringify(values, null, 2));
      },
      readSettingsText: () => readFile(settingsFile, "utf8"),
      close,
    };
    return world;
  } catch (error) {
    await close();
    throw error;
  }
}
