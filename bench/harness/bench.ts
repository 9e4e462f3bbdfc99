// What every section of the benchmark shares: the run's options, the programs it starts and how,
// the table's rows, and the samplers of CPU and memory.
import { execFileSync, spawnSync } from "node:child_process";
import { copyFile, mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { freshHome, sample, start, type Home, type Running } from "./proc.ts";
import { type Served } from "./servers.ts";
import { type Region } from "./screen.ts";
import { type Session } from "./webdriver.ts";
const argv = process.argv.slice(2);
const opt = (name: string) => {
  const i = argv.indexOf(`--${name}`);
  if (i < 0 || !argv[i + 1]) throw new Error(`--${name} is required`);
  return argv[i + 1];
};
export const ROOT = opt("root");
export const HOST = opt("host");
export const FLOOR = opt("floor");
export const UPDATE = opt("update");
export const OUT = opt("out");
export const CHROMIUM = process.env.BENCH_CHROMIUM ?? "/usr/bin/chromium";
export const QUICK = process.env.BENCH_QUICK === "1";
export const ONLY = new Set(
  (process.env.BENCH_ONLY ?? "start,player,memory,walk,game,soak,size,bridge,update").split(","),
);
export const SOAK_MINUTES = Number(process.env.SOAK_MINUTES ?? 5);
// The packages the size rows measure (scripts/package's output folder).
export const PACKAGES = ONLY.has("size") ? opt("packages") : "";
export const STARTS = QUICK ? 3 : 10;
export const WINDOW_S = QUICK ? 15 : 60;
export const ROUND_TRIPS = QUICK ? 300 : 2000;
// The port compiled into the host build (the dev preset: 8787).
export const API_PORT = Number(process.env.BENCH_API_PORT ?? 8787);
export const ACCOUNT = { email: "aline@tarnwick.test", password: "aline-dev-2026" };
export const PAINTED = /first screen painted: (sign-in|hub|floor) at (\d+) ms/;
export const MODE = /tarnwick: rendering (with|without) compositing \((.*)\)/;

// "ours" chooses its rendering mode itself (without GL compositing on software GL) and the floor is
// run in the same mode. The "-composited" pair forces GL compositing on both (TARNWICK_COMPOSITING=on):
// not what ships on this machine, a diagnosis of what compositing through its GL costs.
export type Subject = "ours" | "ours-composited" | "floor" | "floor-composited" | "chromium";
export const SUBJECTS: Subject[] = [
  "ours",
  "ours-composited",
  "floor",
  "floor-composited",
  "chromium",
];
/** The mode the launcher chose on this machine, read from its first start: "off" or "on". */
export let oursCompositing: "on" | "off" = "on";
export let oursModeReason = "";
export const log = (text: string) => process.stderr.write(`bench: ${text}\n`);
export const median = (xs: number[]) => quantile(xs, 0.5);
export function quantile(xs: number[], q: number) {
  const s = [...xs].sort((a, b) => a - b);
  if (s.length === 0) return NaN;
  const i = Math.min(s.length - 1, Math.max(0, Math.ceil(q * s.length) - 1));
  return s[i];
}

// ---------------------------------------------------------------- the three programs

export interface Env {
  api: string;
  ui: Served;
  token: string;
}

export async function seedHost(home: Home, token: string | null) {
  if (!token) return;
  // A clear token in the file is what an older launcher left; the store reads it and seals it.
  const dir = path.join(home.env.XDG_CONFIG_HOME!, "com.ostrelyn.launcher");
  await mkdir(dir, { recursive: true });
  await writeFile(path.join(dir, "settings.json"), JSON.stringify({ authToken: token }));
}

export function chromiumArgs(home: Home, url: string) {
  const args = [
    `--app=${url}`,
    `--user-data-dir=${path.join(home.dir, "chromium")}`,
    "--no-first-run",
    "--no-default-browser-check",
    "--password-store=basic",
    "--enable-logging=stderr",
    "--window-size=1280,720",
    // Where the launcher's window opens on this screen (centred), so both are filmed alike.
    `--window-position=${WINDOW.x},${WINDOW.y}`,
  ];
  // Chromium's own sandbox refuses to run as root.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  return args;
}

// The launcher's window opens centred on the 1920 × 1080 screen the bench's Xvfb has.
export const WINDOW: Region = { x: 320, y: 180, width: 1280, height: 720 };

// Machine-wide caches that every later start finds filled: the GL shader cache (Mesa's, in
// ~/.cache) and GStreamer's plug-in registry. A fresh HOME per start would empty them each time
// and time only first-ever starts, so each program keeps its own for the whole run.
export let cacheRoot = "";
/** Set once by the entry, before the first start: where the run keeps the machine-wide caches. */
export function setCacheRoot(dir: string) {
  cacheRoot = dir;
}
function machineCaches(subject: Subject): NodeJS.ProcessEnv {
  return {
    MESA_SHADER_CACHE_DIR: path.join(cacheRoot, subject, "mesa"),
    GST_REGISTRY: path.join(cacheRoot, subject, "gstreamer-registry.bin"),
  };
}

// The launcher's own memory of how this machine renders (the GL probe's last answer, in its cache
// folder): a player's machine keeps it from one start to the next like the caches above, so a
// warm start finds the last start's and leaves its own for the next.
const RENDERING_MODE = path.join("com.ostrelyn.launcher", "rendering-mode");

/** Gives `home` the machine-wide caches `subject` keeps for the whole run. */
export async function useMachineCaches(home: Home, subject: Subject) {
  Object.assign(home.env, machineCaches(subject));
  const kept = path.join(cacheRoot, subject, "rendering-mode");
  const own = path.join(home.env.XDG_CACHE_HOME!, RENDERING_MODE);
  await mkdir(path.dirname(own), { recursive: true });
  await copyFile(kept, own).catch(() => {});
  const remove = home.remove;
  home.remove = async () => {
    await mkdir(path.dirname(kept), { recursive: true });
    await copyFile(own, kept).catch(() => {});
    await remove();
  };
}

export async function launch(
  subject: Subject,
  env: Env,
  signedIn: boolean,
  emptyCaches = false,
): Promise<{ run: Running; home: Home }> {
  const home = await freshHome(subject);
  // An empty cache: the start's own folders, as on a machine that never ran the program.
  if (emptyCaches) {
    Object.assign(home.env, {
      MESA_SHADER_CACHE_DIR: path.join(home.dir, "mesa"),
      GST_REGISTRY: path.join(home.dir, "gstreamer-registry.bin"),
    });
  } else {
    await useMachineCaches(home, subject);
  }
  let run: Running;
  delete home.env.TARNWICK_COMPOSITING;
  if (subject === "ours" || subject === "ours-composited") {
    await seedHost(home, signedIn ? env.token : null);
    if (subject === "ours-composited") home.env.TARNWICK_COMPOSITING = "on";
    run = start(HOST, [], home.env);
  } else if (subject === "floor" || subject === "floor-composited") {
    home.env.TARNWICK_COMPOSITING = subject === "floor" ? oursCompositing : "on";
    run = start(FLOOR, [], home.env);
  } else {
    const url = signedIn
      ? `${env.ui.origin}/__bench_signed_in.html`
      : `${env.ui.origin}/index.html`;
    run = start(CHROMIUM, chromiumArgs(home, url), home.env);
  }
  return { run, home };
}

// ---------------------------------------------------------------- figures

export interface Row {
  figure: string;
  ours: string;
  floor?: string;
  chromium?: string;
  ratio?: string;
  budget: string;
  pass: boolean | null;
  note?: string;
}
export const rows: Row[] = [];
export const raw: Record<string, unknown> = {};
export const ms = (x: number) => `${x.toFixed(x < 10 ? 2 : 0)} ms`;
export const mib = (kib: number) => `${(kib / 1024).toFixed(1)} MiB`;

/** Starts the launcher once to read the rendering mode it chooses here (when no start timing did). */
export async function detectMode(env: Env) {
  if (oursModeReason) return;
  const { run, home } = await launch("ours", env, false);
  try {
    noteMode((await run.waitLine(MODE, 60000)).match);
  } finally {
    await run.stop();
    await home.remove();
  }
}

export function noteMode(match: RegExpMatchArray) {
  if (oursModeReason) return;
  oursCompositing = match[1] === "with" ? "on" : "off";
  oursModeReason = match[2];
  log(
    `the launcher renders ${match[1]} compositing here (${match[2]}); the floor runs the same way`,
  );
}

export async function settle(pid: number, hz: number): Promise<number> {
  const t0 = performance.now();
  let last = await sample(pid);
  while (performance.now() - t0 < 40000) {
    await new Promise((r) => setTimeout(r, 1000));
    const now = await sample(pid);
    const share = (now.ticks - last.ticks) / hz;
    last = now;
    if (share < 0.05) break;
  }
  return (performance.now() - t0) / 1000;
}

/** CPU share (percent of one core) of every process of `pid` over `seconds`, with the last sample. */
export async function cpuOver(pid: number, seconds: number, hz: number) {
  const before = await sample(pid);
  const t0 = performance.now();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const after = await sample(pid);
  const elapsed = (performance.now() - t0) / 1000;
  const processes = after.processes.map((p) => ({
    ...p,
    cpuPercent:
      ((p.ticks - (before.processes.find((b) => b.pid === p.pid)?.ticks ?? 0)) / hz / elapsed) *
      100,
  }));
  return { after, cpuPercent: ((after.ticks - before.ticks) / hz / elapsed) * 100, processes };
}

/**
 * Takes the program's windows off the screen. Xvfb has no window manager to iconify them, so they
 * are unmapped, which is what iconifying does to an X window: GTK and Chromium both see their
 * window hidden and tell their pages so.
 */
export function minimise(pid: number) {
  const ids = spawnSync("xdotool", ["search", "--onlyvisible", "--pid", String(pid)], {
    encoding: "utf8",
  })
    .stdout.split(/\s+/)
    .filter(Boolean);
  if (ids.length === 0) throw new Error(`no window of process ${pid} to minimise`);
  for (const id of ids) execFileSync("xdotool", ["windowunmap", id]);
}

/** A fresh home for the launcher, signed in, with this machine's caches of ours. */
export async function signedInHome(label: string, env: Env): Promise<Home> {
  const home = await freshHome(label);
  await useMachineCaches(home, "ours");
  await seedHost(home, env.token);
  return home;
}

// The hub has settled once its first screen is on and the session restoration is done, and the
// start-up's motion (intro clip, first drifts) is over, so the figures are the resting hub's.
const HUB_AT_REST = `return !!document.querySelector('[data-testid="hub"]') && !!window.api &&
  !document.querySelector("video") && document.getAnimations().every((a) => a.playState !== "running");`;

export async function hubAtRest(session: Session) {
  const deadline = performance.now() + 90000;
  while (!(await session.execute<boolean>(HUB_AT_REST))) {
    if (performance.now() > deadline)
      throw new Error("the launcher did not reach the hub under WebDriver");
    await new Promise((r) => setTimeout(r, 100));
  }
}
