// The launcher's benchmark: every figure measured in one run, side by side with its baselines,
// printed as one table (and written to <out>/results.json and <out>/table.md).
//
//   node bench/harness/run.ts --root R --host EXE --floor EXE --update EXE --packages DIR --out DIR
//   BENCH_QUICK=1   fewer starts and 15 s windows instead of 60 s, for iterating
//   BENCH_ONLY=start,player,memory,walk,game,soak,size,bridge,update   run only some sections
//   BENCH_BEFORE_HOST=EXE   another build of the launcher (an earlier commit's): its strip of a
//                           start is filmed beside this build's
//   SOAK_MINUTES=N  length of the soak section (5 unless set; `make soak` runs 30)
import { execFileSync, spawn, spawnSync } from "node:child_process";
import { randomFillSync } from "node:crypto";
import { closeSync, openSync, writeSync } from "node:fs";
import { mkdir, readdir, readFile, rm, stat, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { gzipSync } from "node:zlib";
import { freshHome, heldKiB, processTree, sample, start, type Home, type Running } from "./proc.ts";
import { compare, kindOf, snapshot, total } from "./mappings.ts";
import { installCleanup } from "./cleanup.ts";
import { INTRO_FIRST_FRAME, INTRO_REMOVED, readyUnder, type Expected } from "./intro.ts";
import {
  clipStartOnScreen,
  decodeClip,
  film,
  firstChange,
  stripFrames,
  writeStrip,
  type Region,
} from "./screen.ts";
import { HeapLog, soak } from "./soak.ts";
import { buildBrowserInterface, serveFolder, startDevApi, type Served } from "./servers.ts";
import { openSession, type Session } from "./webdriver.ts";

const argv = process.argv.slice(2);
const opt = (name: string) => {
  const i = argv.indexOf(`--${name}`);
  if (i < 0 || !argv[i + 1]) throw new Error(`--${name} is required`);
  return argv[i + 1];
};
const ROOT = opt("root");
const HOST = opt("host");
const FLOOR = opt("floor");
const UPDATE = opt("update");
const OUT = opt("out");
const CHROMIUM = process.env.BENCH_CHROMIUM ?? "/usr/bin/chromium";
const QUICK = process.env.BENCH_QUICK === "1";
const ONLY = new Set(
  (process.env.BENCH_ONLY ?? "start,player,memory,walk,game,soak,size,bridge,update").split(","),
);
const SOAK_MINUTES = Number(process.env.SOAK_MINUTES ?? 5);
// The packages the size rows measure (scripts/package's output folder).
const PACKAGES = ONLY.has("size") ? opt("packages") : "";
const STARTS = QUICK ? 3 : 10;
const WINDOW_S = QUICK ? 15 : 60;
const ROUND_TRIPS = QUICK ? 300 : 2000;
// The port compiled into the host build (the dev preset: 8787).
const API_PORT = Number(process.env.BENCH_API_PORT ?? 8787);
const ACCOUNT = { email: "aline@tarnwick.test", password: "aline-dev-2026" };
const PAINTED = /first screen painted: (sign-in|hub|floor) at (\d+) ms/;
const MODE = /tarnwick: rendering (with|without) compositing \((.*)\)/;

// "ours" chooses its rendering mode itself (without GL compositing on software GL) and the floor is
// run in the same mode. The "-composited" pair forces GL compositing on both (TARNWICK_COMPOSITING=on):
// not what ships on this machine, a diagnosis of what compositing through its GL costs.
type Subject = "ours" | "ours-composited" | "floor" | "floor-composited" | "chromium";
const SUBJECTS: Subject[] = ["ours", "ours-composited", "floor", "floor-composited", "chromium"];
/** The mode the launcher chose on this machine, read from its first start: "off" or "on". */
let oursCompositing: "on" | "off" = "on";
let oursModeReason = "";
const log = (text: string) => process.stderr.write(`bench: ${text}\n`);
const median = (xs: number[]) => quantile(xs, 0.5);
function quantile(xs: number[], q: number) {
  const s = [...xs].sort((a, b) => a - b);
  if (s.length === 0) return NaN;
  const i = Math.min(s.length - 1, Math.max(0, Math.ceil(q * s.length) - 1));
  return s[i];
}

// ---------------------------------------------------------------- the three programs

interface Env {
  api: string;
  ui: Served;
  token: string;
}

async function seedHost(home: Home, token: string | null) {
  if (!token) return;
  // A clear token in the file is what an older launcher left; the store reads it and seals it.
  const dir = path.join(home.env.XDG_CONFIG_HOME!, "com.ostrelyn.launcher");
  await mkdir(dir, { recursive: true });
  await writeFile(path.join(dir, "settings.json"), JSON.stringify({ authToken: token }));
}

function chromiumArgs(home: Home, url: string) {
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
const WINDOW: Region = { x: 320, y: 180, width: 1280, height: 720 };

// Machine-wide caches that every later start finds filled: the GL shader cache (Mesa's, in
// ~/.cache) and GStreamer's plug-in registry. A fresh HOME per start would empty them each time
// and time only first-ever starts, so each program keeps its own for the whole run.
let cacheRoot = "";
function machineCaches(subject: Subject): NodeJS.ProcessEnv {
  return {
    MESA_SHADER_CACHE_DIR: path.join(cacheRoot, subject, "mesa"),
    GST_REGISTRY: path.join(cacheRoot, subject, "gstreamer-registry.bin"),
  };
}

async function launch(
  subject: Subject,
  env: Env,
  signedIn: boolean,
  emptyCaches = false,
): Promise<{ run: Running; home: Home }> {
  const home = await freshHome(subject);
  // An empty cache: the start's own folders, as on a machine that never ran the program.
  Object.assign(
    home.env,
    emptyCaches
      ? {
          MESA_SHADER_CACHE_DIR: path.join(home.dir, "mesa"),
          GST_REGISTRY: path.join(home.dir, "gstreamer-registry.bin"),
        }
      : machineCaches(subject),
  );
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

interface Row {
  figure: string;
  ours: string;
  floor?: string;
  chromium?: string;
  ratio?: string;
  budget: string;
  pass: boolean | null;
  note?: string;
}
const rows: Row[] = [];
const raw: Record<string, unknown> = {};
const ms = (x: number) => `${x.toFixed(x < 10 ? 2 : 0)} ms`;
const mib = (kib: number) => `${(kib / 1024).toFixed(1)} MiB`;

/** Starts the launcher once to read the rendering mode it chooses here (when no start timing did). */
async function detectMode(env: Env) {
  if (oursModeReason) return;
  const { run, home } = await launch("ours", env, false);
  try {
    noteMode((await run.waitLine(MODE, 60000)).match);
  } finally {
    await run.stop();
    await home.remove();
  }
}

function noteMode(match: RegExpMatchArray) {
  if (oursModeReason) return;
  oursCompositing = match[1] === "with" ? "on" : "off";
  oursModeReason = match[2];
  log(
    `the launcher renders ${match[1]} compositing here (${match[2]}); the floor runs the same way`,
  );
}

async function measureStart(env: Env) {
  log(
    `start to the sign-in screen painted: ${STARTS} starts each, interleaved, after one first start on empty caches`,
  );
  const times = Object.fromEntries(SUBJECTS.map((x) => [x, [] as number[]])) as Record<
    Subject,
    number[]
  >;
  const pageTimes = Object.fromEntries(SUBJECTS.map((x) => [x, [] as number[]])) as Record<
    Subject,
    number[]
  >;
  const firstStart: Partial<Record<Subject, number>> = {};
  const order = SUBJECTS;
  for (let i = -1; i < STARTS; i++) {
    // The first round runs the launcher first: its mode decides the floor's.
    for (const subject of i % 2 ? order : [...order].reverse()) {
      const { run, home } = await launch(subject, env, false);
      try {
        const mode = subject === "ours" ? run.waitLine(MODE, 60000) : null;
        const { at, match } = await run.waitLine(PAINTED, 60000);
        if (mode) noteMode((await mode).match);
        if (!subject.startsWith("floor") && match[1] !== "sign-in")
          throw new Error(`${subject} showed ${match[1]}, not the sign-in screen`);
        if (i >= 0) {
          times[subject].push(at - run.startedAt);
          pageTimes[subject].push(Number(match[2]));
        } else {
          firstStart[subject] = at - run.startedAt;
        }
      } finally {
        await run.stop();
        await home.remove();
      }
    }
  }
  raw.start = {
    times,
    pageTimes,
    firstStart,
    mode: { compositing: oursCompositing, reason: oursModeReason },
  };
  const [o, f, c] = [median(times.ours), median(times.floor), median(times.chromium)];
  const mode = oursCompositing === "on" ? "composited" : "without compositing";
  rows.push({
    figure: `diagnosis: start to sign-in screen painted (median), ${mode}`,
    ours: ms(o),
    floor: ms(f),
    chromium: ms(c),
    ratio: `${(o / f).toFixed(2)}× floor, ${(o / c).toFixed(2)}× Chromium`,
    budget: "(diagnosis: under the intro; the player-visible rows below)",
    pass: null,
    note: `from spawn to the console line; the player does not see this screen until the intro has gone; the launcher chose ${mode} (${oursModeReason}) and the floor ran the same way; the page's own share (performance.now() at paint, median): ours ${ms(median(pageTimes.ours))}, floor ${ms(median(pageTimes.floor))}, Chromium ${ms(median(pageTimes.chromium))}`,
  });
  const first = firstStart.ours!;
  rows.push({
    figure: "first start on an empty cache (no shader cache, no plug-in registry, empty profile)",
    ours: ms(first),
    floor: ms(firstStart.floor!),
    chromium: ms(firstStart.chromium!),
    ratio: `${(first / o).toFixed(2)}× ours warm`,
    budget: "≤ 1.5× a warm start",
    pass: first <= 1.5 * o,
    note: "one start each, the first of the run; a warm start keeps the machine-wide caches (every start has an empty profile)",
  });
  const [oc, fc] = [median(times["ours-composited"]), median(times["floor-composited"])];
  rows.push({
    figure: "diagnosis: start, both composited through GL",
    ours: ms(oc),
    floor: ms(fc),
    chromium: ms(c),
    ratio: `${(oc / fc).toFixed(2)}× floor, ${(oc / c).toFixed(2)}× Chromium`,
    budget: "(not the mode chosen here)",
    pass: null,
    note: `page's own share ${ms(median(pageTimes["ours-composited"]))}; against the first row, what GL compositing costs this page on the machine's GL`,
  });
}

// ---------------------------------------------------------------- what the player sees at a start

type Viewer = "ours" | "chromium";
const VIEWERS: Viewer[] = ["ours", "chromium"];
// A patch at the middle of the window, filmed at 60 frames a second (x11grab paces no faster).
const PATCH: Region = { x: WINDOW.x + 624, y: WINDOW.y + 344, width: 32, height: 32 };

interface PlayerStart {
  viewer: Viewer;
  session: "sign-in" | "hub";
  cache: "warm" | "empty";
  firstPixels: number;
  firstFrame: number;
  firstFrameHow: string;
  removed: number;
  ready: boolean;
  missing: string[];
}

/** What a remembered session must show under the intro: the stand-in's own record of the player. */
async function expectedHub(): Promise<Expected> {
  const accounts = JSON.parse(
    await readFile(path.join(ROOT, "devapi/fixtures/accounts.json"), "utf8"),
  ) as { accounts: Array<{ email: string; username: string; creditBalance: number }> };
  const projects = JSON.parse(
    await readFile(path.join(ROOT, "devapi/fixtures/projects.json"), "utf8"),
  ) as { projects: Array<{ launcherTitle?: string; name: string }> };
  const me = accounts.accounts.find((a) => a.email === ACCOUNT.email)!;
  const project = projects.projects[0];
  return {
    screen: "hub",
    name: me.username,
    balance: String(me.creditBalance),
    project: project.launcherTitle || project.name,
  };
}

/** One start, filmed at the window's middle: its first pixels, the intro's frame and removal. */
async function playerStart(
  viewer: Viewer,
  env: Env,
  session: "sign-in" | "hub",
  cache: "warm" | "empty",
  expected: Expected,
): Promise<PlayerStart> {
  const patch = film(PATCH, 60);
  try {
    const base = (await patch.first).rgb;
    const { run, home } = await launch(viewer, env, session === "hub", cache === "empty");
    try {
      const frame = run.waitLine(INTRO_FIRST_FRAME, 60000);
      const removed = run.waitLine(INTRO_REMOVED, 60000);
      // Both waits run from the spawn; the first line comes first or the start has failed.
      const [f, r] = await Promise.all([frame, removed]);
      const changed = firstChange(patch.frames, base, run.startedAt);
      if (!changed) throw new Error(`${viewer}: the window never showed on the screen`);
      const under = readyUnder(r.match, expected);
      return {
        viewer,
        session,
        cache,
        firstPixels: changed.at - run.startedAt,
        firstFrame: f.at - run.startedAt,
        firstFrameHow: f.match[2],
        removed: r.at - run.startedAt,
        ready: under.ready,
        missing: under.missing,
      };
    } finally {
      await run.stop();
      await home.remove();
    }
  } finally {
    await patch.stop();
  }
}

/**
 * A grey window over the whole screen, under every window the run opens (without a window manager,
 * a new window maps on top), so a window whose first pixels are black shows. The root window's own
 * background cannot serve: a background set by a client that has gone reverts to black.
 */
async function greyBackdrop(): Promise<Running> {
  const file = path.join(cacheRoot, "backdrop.png");
  await mkdir(cacheRoot, { recursive: true });
  execFileSync("convert", ["-size", "1920x1080", "xc:#7f7f7f", file]);
  const backdrop = start("display", ["-immutable", "-geometry", "+0+0", file], process.env);
  const deadline = performance.now() + 20000;
  while (
    // ImageMagick's display names no process on its window; its class is its own.
    !spawnSync("xdotool", ["search", "--onlyvisible", "--classname", "display"], {
      encoding: "utf8",
    }).stdout.trim()
  ) {
    if (performance.now() > deadline) {
      await backdrop.stop();
      throw new Error("the grey backdrop never showed");
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  return backdrop;
}

async function measurePlayer(env: Env) {
  log(
    `what the player sees: ${STARTS} rounds of the launcher and Chromium, signed out and remembered, warm and on an empty cache, interleaved`,
  );
  const backdrop = await greyBackdrop();
  try {
    await playerRounds(env);
  } finally {
    await backdrop.stop();
  }
}

async function playerRounds(env: Env) {
  const hub = await expectedHub();
  const starts: PlayerStart[] = [];
  for (let i = 0; i < STARTS; i++) {
    const order = i % 2 ? [...VIEWERS].reverse() : VIEWERS;
    for (const session of ["sign-in", "hub"] as const) {
      for (const cache of ["warm", "empty"] as const) {
        for (const viewer of order) {
          const expected: Expected = session === "hub" ? hub : { screen: "sign-in" };
          const x = await playerStart(viewer, env, session, cache, expected);
          starts.push(x);
          log(
            `  ${viewer} ${session} ${cache}: pixels ${x.firstPixels.toFixed(0)}, intro frame ${x.firstFrame.toFixed(0)} (${x.firstFrameHow}), input ${x.removed.toFixed(0)} ms${x.ready ? "" : `; under the intro: ${x.missing.join(", ")}`}`,
          );
        }
      }
    }
  }
  raw.player = starts;
  const of = (
    viewer: Viewer,
    cache: "warm" | "empty",
    key: "firstPixels" | "firstFrame" | "removed",
  ) => median(starts.filter((x) => x.viewer === viewer && x.cache === cache).map((x) => x[key]));
  for (const cache of ["warm", "empty"] as const) {
    const label = cache === "warm" ? "warm" : "empty cache";
    const [op, cp] = [of("ours", cache, "firstPixels"), of("chromium", cache, "firstPixels")];
    const [of_, cf] = [of("ours", cache, "firstFrame"), of("chromium", cache, "firstFrame")];
    const [or, cr] = [of("ours", cache, "removed"), of("chromium", cache, "removed")];
    const hows = [
      ...new Set(starts.filter((x) => x.viewer === "ours").map((x) => x.firstFrameHow)),
    ];
    rows.push({
      figure: `spawn → the window's first pixels (median, ${label})`,
      ours: ms(op),
      chromium: ms(cp),
      ratio: `${(op / cp).toFixed(2)}× Chromium`,
      budget: "(the reference of the next row)",
      pass: null,
      note: "filmed at the window's middle (ffmpeg x11grab, 60 frames a second, over a grey screen): the first frame that differs from the screen before the spawn",
    });
    rows.push({
      figure: `spawn → the intro's first frame on screen (median, ${label})`,
      ours: ms(of_),
      floor: `first pixels + ${ms(of_ - op)}`,
      chromium: ms(cf),
      ratio: `${(of_ / cf).toFixed(2)}× Chromium`,
      budget:
        cache === "warm"
          ? "≤ 1.0× Chromium, ≤ 300 ms after the first pixels"
          : "(beside the warm row)",
      pass: cache === "warm" ? of_ <= cf && of_ - op <= 300 : null,
      note: `the page's console line at the clip's first video frame callback, or where the engine never answers one, two frames after its first decoded picture (ours: ${hows.join(", ")}); Chromium ${ms(cf - cp)} after its first pixels`,
    });
    rows.push({
      figure: `spawn → the intro removed, the interface takes input (median, ${label})`,
      ours: ms(or),
      chromium: ms(cr),
      ratio: `${(or / cr).toFixed(2)}× Chromium`,
      budget: cache === "warm" ? "≤ 1.0× Chromium" : "(beside the warm row)",
      pass: cache === "warm" ? or <= cr : null,
      note: `the page's console line as the intro's layer leaves the page; from the clip's first frame: ours ${ms(or - of_)}, Chromium ${ms(cr - cf)} (the clip is 4.6 s, its fade-out starts 0.65 s before its end and lasts 0.7 s)`,
    });
  }
  for (const session of ["sign-in", "hub"] as const) {
    const count = (viewer: Viewer) => {
      const mine = starts.filter((x) => x.viewer === viewer && x.session === session);
      return { ready: mine.filter((x) => x.ready).length, all: mine.length, mine };
    };
    const [o, c] = [count("ours"), count("chromium")];
    const misses = o.mine.filter((x) => !x.ready).map((x) => `${x.cache}: ${x.missing.join(", ")}`);
    rows.push({
      figure:
        session === "sign-in"
          ? "the sign-in painted under the intro before it goes (starts, warm and empty cache)"
          : "a remembered session's hub painted with its data under the intro before it goes (starts, warm and empty cache)",
      ours: `${o.ready} of ${o.all}`,
      chromium: `${c.ready} of ${c.all}`,
      budget: "every start",
      pass: o.ready === o.all,
      note: `${session === "hub" ? `the player's name (${(hub as { name: string }).name}), balance (${(hub as { balance: string }).balance}) and the project's card (${(hub as { project: string }).project}), as painted two frames after they changed and before the layer went` : "the sign-in form, painted two frames before the layer went"}${misses.length ? `; ours missed: ${misses.join("; ")}` : ""}`,
    });
  }
  await filmStarts(env);
}

/**
 * One warm start of each, the whole window filmed at 25 frames a second: where the film shows the
 * clip's first frame against what the page reported, and a strip of the start, one frame every
 * 100 ms from the spawn to the interface taking input.
 */
async function filmStarts(env: Env) {
  const size = { width: 320, height: 180 };
  const clip = decodeClip(path.join(ROOT, "assets/tarnwick-intro.mp4"), size.width, size.height);
  const subjects: Array<[label: string, viewer: Viewer, host: string]> = [
    ["ours", "ours", HOST],
    ["chromium", "chromium", HOST],
  ];
  if (process.env.BENCH_BEFORE_HOST)
    subjects.push(["before", "ours", process.env.BENCH_BEFORE_HOST]);
  const checks: string[] = [];
  for (const [label, viewer, host] of subjects) {
    const whole = film(WINDOW, 25, size.width / WINDOW.width);
    try {
      await whole.first;
      const { run, home } = await launchWith(viewer, env, host);
      try {
        const frameLine = run.waitLine(INTRO_FIRST_FRAME, 60000).catch(() => null);
        // A build from before the intro's reports: filmed until 6 s after its sign-in was painted,
        // past where its intro ends.
        const end =
          label === "before"
            ? await run.waitLine(PAINTED, 60000).then(async () => {
                await new Promise((r) => setTimeout(r, 6000));
                return performance.now();
              })
            : (await run.waitLine(INTRO_REMOVED, 60000)).at;
        const frame = label === "before" ? null : await frameLine;
        await new Promise((r) => setTimeout(r, 200));
        const onScreen = clipStartOnScreen(whole.frames, clip, 30);
        const page = frame ? frame.at - run.startedAt : null;
        const filmed = onScreen === null ? null : onScreen - run.startedAt;
        checks.push(
          `${label}: page ${page === null ? "no line" : ms(page)}, film ${filmed === null ? "clip never matched" : ms(filmed)}${page !== null && filmed !== null ? ` (film − page ${ms(filmed - page)})` : ""}`,
        );
        const file = path.join(OUT, `strip-${label}.png`);
        await writeStrip(
          file,
          stripFrames(whole.frames, run.startedAt, end),
          whole.width,
          whole.height,
          `${label}: a warm start, one frame every 100 ms from the spawn to the interface taking input`,
        );
        log(`  strip of a start written to ${file}`);
      } finally {
        await run.stop();
        await home.remove();
      }
    } finally {
      await whole.stop();
    }
  }
  rows.push({
    figure: "cross-check: the intro's first frame, the page's report against a film of the screen",
    ours: checks.find((c) => c.startsWith("ours")) ?? "",
    chromium: checks.find((c) => c.startsWith("chromium")) ?? "",
    budget: "(agreement of the two ways of timing it)",
    pass: null,
    note: `the whole window filmed at 25 frames a second (ffmpeg x11grab); each filmed frame is matched to the nearest frame of the decoded clip, and frame k seen at t says the clip began at t − k/30 s (median of the first five; the clip opens on black, so its own first frames cannot be told from the layer); ${checks.join("; ")}. Strips: ${subjects.map(([label]) => `strip-${label}.png`).join(", ")} in the results folder`,
  });
}

/** A warm, signed-out start of `viewer`, with another build of the launcher if given. */
async function launchWith(viewer: Viewer, env: Env, host: string) {
  if (viewer !== "ours" || host === HOST) return launch(viewer, env, false);
  const home = await freshHome("before");
  Object.assign(home.env, machineCaches("ours"));
  return { run: start(host, [], home.env), home };
}

async function settle(pid: number, hz: number): Promise<number> {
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
async function cpuOver(pid: number, seconds: number, hz: number) {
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
function minimise(pid: number) {
  const ids = spawnSync("xdotool", ["search", "--onlyvisible", "--pid", String(pid)], {
    encoding: "utf8",
  })
    .stdout.split(/\s+/)
    .filter(Boolean);
  if (ids.length === 0) throw new Error(`no window of process ${pid} to minimise`);
  for (const id of ids) execFileSync("xdotool", ["windowunmap", id]);
}

type Idle = {
  pssKiB: number;
  cpuPercent: number;
  processes: unknown;
  settledAfterS: number;
  minimisedCpuPercent?: number;
  minimisedProcesses?: unknown;
};

async function measureSignedIn(env: Env) {
  log(
    `memory and idle CPU: each program signed in on the hub for ${WINDOW_S} s, then ${WINDOW_S} s minimised, one after the other`,
  );
  const result: Record<Subject, Idle> = {} as never;
  const hz = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).trim());
  for (const subject of SUBJECTS) {
    const { run, home } = await launch(subject, env, true);
    try {
      // A remembered session shows the sign-in form while it is restored, then the hub.
      await run.waitLine(
        subject.startsWith("floor") ? PAINTED : /first screen painted: hub at/,
        60000,
      );
      // Idle starts once the start-up's own motion (the intro clip, the first drifts) is over:
      // the first second in which the programs use less than 5 % of a core, within 40 s.
      const settled = await settle(run.child.pid!, hz);
      // The window itself is the measurement: the programs sit on the hub with their timers running.
      const shown = await cpuOver(run.child.pid!, WINDOW_S, hz);
      result[subject] = {
        pssKiB: shown.after.pssKiB,
        cpuPercent: shown.cpuPercent,
        processes: shown.processes,
        settledAfterS: settled,
      };
      let line = `  ${subject}: settled after ${settled.toFixed(1)} s; ${mib(shown.after.pssKiB)} PSS in ${shown.after.processes.length} processes, ${shown.cpuPercent.toFixed(2)} % CPU`;
      if (!subject.endsWith("-composited")) {
        minimise(run.child.pid!);
        // The pages hear of it at once; what follows is the program asleep beside the game.
        await new Promise((r) => setTimeout(r, 2000));
        const hidden = await cpuOver(run.child.pid!, WINDOW_S, hz);
        result[subject].minimisedCpuPercent = hidden.cpuPercent;
        result[subject].minimisedProcesses = hidden.processes;
        line += `; minimised ${hidden.cpuPercent.toFixed(2)} % CPU`;
      }
      log(line);
    } finally {
      await run.stop();
      await home.remove();
    }
  }
  raw.signedIn = result;
  const [o, f, c] = [result.ours.pssKiB, result.floor.pssKiB, result.chromium.pssKiB];
  const byProcess = (list: unknown) =>
    (list as Array<{ comm: string; cpuPercent: number; pssKiB: number }>)
      .map((p) => `${p.comm} ${p.cpuPercent.toFixed(2)} % / ${mib(p.pssKiB)}`)
      .join(", ");
  rows.push({
    figure: `memory after ${WINDOW_S} s idle on the hub (PSS, all processes)`,
    ours: mib(o),
    floor: mib(f),
    chromium: mib(c),
    ratio: `${(o / f).toFixed(2)}× floor, ${(o / c).toFixed(2)}× Chromium`,
    budget: "≤ 1.0× floor (same mode), ≤ 0.8× Chromium",
    pass: o <= f && o <= 0.8 * c,
    note: `measured at the end of the idle window, which begins once the start-up has settled (ours after ${result.ours.settledAfterS.toFixed(0)} s)`,
  });
  const dirty = (x: Subject) =>
    (result[x].processes as Array<{ privateDirtyKiB: number }>).reduce(
      (a, p) => a + p.privateDirtyKiB,
      0,
    );
  const [od, fd, cd] = [dirty("ours"), dirty("floor"), dirty("chromium")];
  rows.push({
    figure: `private dirty memory on the hub after ${WINDOW_S} s idle (all processes)`,
    ours: mib(od),
    floor: mib(fd),
    chromium: mib(cd),
    ratio: `${(od / cd).toFixed(2)}× Chromium`,
    budget: "≤ 0.8× Chromium",
    pass: od <= 0.8 * cd,
    note: "Private_Dirty of smaps_rollup summed over the processes: the pages each program wrote itself, not moved by other programs sharing its libraries",
  });
  rows.push({
    figure: `idle CPU on the hub, ${WINDOW_S} s (all processes)`,
    ours: `${result.ours.cpuPercent.toFixed(2)} %`,
    floor: `${result.floor.cpuPercent.toFixed(2)} %`,
    chromium: `${result.chromium.cpuPercent.toFixed(2)} %`,
    budget: "≤ 0.5 % of one core",
    pass: result.ours.cpuPercent <= 0.5,
    note: `ours by process: ${byProcess(result.ours.processes)}`,
  });
  rows.push({
    figure: `idle CPU on the hub minimised, ${WINDOW_S} s (all processes)`,
    ours: `${result.ours.minimisedCpuPercent!.toFixed(2)} %`,
    floor: `${result.floor.minimisedCpuPercent!.toFixed(2)} %`,
    chromium: `${result.chromium.minimisedCpuPercent!.toFixed(2)} %`,
    budget: "≤ 0.2 % of one core",
    pass: result.ours.minimisedCpuPercent! <= 0.2,
    note: `the windows unmapped (xdotool), as iconifying does; ours by process: ${byProcess(result.ours.minimisedProcesses)}`,
  });
  const [oc, fc] = [result["ours-composited"], result["floor-composited"]];
  rows.push({
    figure: "diagnosis: memory and idle CPU, both composited through GL",
    ours: `${mib(oc.pssKiB)}, ${oc.cpuPercent.toFixed(2)} %`,
    floor: `${mib(fc.pssKiB)}, ${fc.cpuPercent.toFixed(2)} %`,
    chromium: mib(c),
    ratio: `${(oc.pssKiB / fc.pssKiB).toFixed(2)}× floor, ${(oc.pssKiB / c).toFixed(2)}× Chromium`,
    budget: "(not the mode chosen here)",
    pass: null,
  });
}

async function measureSize() {
  // What a player downloads: the packages `scripts/package` wrote from the release build.
  const files = await readdir(PACKAGES);
  const sizeOf = async (pattern: RegExp) => {
    const name = files.find((f) => pattern.test(f));
    if (!name) throw new Error(`no package matching ${pattern} in ${PACKAGES}`);
    return (await stat(path.join(PACKAGES, name))).size;
  };
  const linuxUpdate = await sizeOf(/^tarnwick-[0-9.]+-linux-x86_64$/);
  const linuxArchive = await sizeOf(/^tarnwick-[0-9.]+-linux-x86_64\.tar\.gz$/);
  const installer = await sizeOf(/^Tarnwick-[0-9.]+-windows-x86_64-setup\.exe$/);
  // The interface the host packed: the same Vite output the executable carries.
  const uiDir = path.join(path.dirname(HOST), "interface");
  let js = 0;
  let jsGzip = 0;
  const walk = async (dir: string) => {
    for (const entry of await readdir(dir, { withFileTypes: true })) {
      const p = path.join(dir, entry.name);
      if (entry.isDirectory()) await walk(p);
      else if (p.endsWith(".js")) {
        const bytes = await readFile(p);
        js += bytes.length;
        jsGzip += gzipSync(bytes, { level: 9 }).length;
      }
    }
  };
  await walk(uiDir);
  const first = await firstScreenJs(uiDir);
  raw.size = { linuxUpdate, linuxArchive, installer, js, jsGzip, firstScreen: first };
  rows.push({
    figure: "Linux update package (the stripped launcher)",
    ours: mib(linuxUpdate / 1024),
    budget: "≤ 3 MiB",
    pass: linuxUpdate <= 3 * 1024 * 1024,
  });
  rows.push({
    figure: "Linux archive (first install)",
    ours: mib(linuxArchive / 1024),
    budget: "(none)",
    pass: null,
  });
  rows.push({
    figure: "Windows installer (also its update package)",
    ours: mib(installer / 1024),
    budget: "≤ 6 MiB",
    pass: installer <= 6 * 1024 * 1024,
  });
  rows.push({
    figure: "interface JS, gzip -9",
    ours: `${(jsGzip / 1024).toFixed(0)} KiB`,
    budget: "≤ 250 KiB",
    pass: jsGzip <= 250 * 1024,
    note: `${(js / 1024).toFixed(0)} KiB before compression`,
  });
  rows.push({
    figure: "first screen's JS (frame and sign-in), gzip -9",
    ours: `${(first.gzip / 1024).toFixed(0)} KiB`,
    budget: "≤ 90 KiB",
    pass: first.gzip <= 90 * 1024,
    note: `the entry chunk and what it imports statically (${first.files.length} files, ${(first.bytes / 1024).toFixed(0)} KiB before compression); every other feature is a chunk of its own, fetched at idle after the first paint`,
  });
}

/** The scripts index.html loads before anything is drawn: its entry and the entry's static imports. */
async function firstScreenJs(uiDir: string) {
  const html = await readFile(path.join(uiDir, "index.html"), "utf8");
  const queue = [
    ...html.matchAll(
      /<(?:script[^>]*\ssrc|link[^>]*rel="modulepreload"[^>]*\shref)="\.?\/?([^"]+\.js)"/g,
    ),
  ].map((m) => m[1]);
  const seen = new Set<string>();
  let bytes = 0;
  let gzip = 0;
  while (queue.length) {
    const file = queue.shift()!;
    if (seen.has(file)) continue;
    seen.add(file);
    const text = await readFile(path.join(uiDir, file));
    bytes += text.length;
    gzip += gzipSync(text, { level: 9 }).length;
    // Static imports only ("import{a}from"./x.js"", "import"./x.js""); import("./x.js") waits for a visit.
    for (const m of text
      .toString("utf8")
      .matchAll(/import\s*(?:[\w$*{}\s,]*?from\s*)?["'](\.\/[^"']+\.js)["']/g)) {
      queue.push(path.posix.join(path.posix.dirname(file), m[1]));
    }
  }
  return { files: [...seen], bytes, gzip };
}

// Page-side prelude of the scripts below: `version()` posts the app_get_version command text
// straight on the channel and takes its reply before the bridge sees it (the bare round trip);
// `restore()` gives the bridge its receiver back.
const BARE_CHANNEL = `
  const previous = window.__tarnwickReceive;
  const waiting = new Map();
  window.__tarnwickReceive = (m) => {
    const w = m && waiting.get(m.id);
    if (w) { waiting.delete(m.id); w(m); return; }
    return previous(m);
  };
  const restore = () => { window.__tarnwickReceive = previous; };
  let next = 1e9;
  const version = () => new Promise((resolve) => {
    const id = next++;
    waiting.set(id, resolve);
    window.dispatchEvent(new CustomEvent("tarnwick-request", { detail: JSON.stringify({ id, cmd: "app_get_version", args: {} }) }));
  });
`;

// Runs in the launcher's page. window.api adds the bridge's own layer to the bare round trip.
const BRIDGE_SCRIPT = `
const done = arguments[arguments.length - 1];
const [count, batch] = arguments;
(async () => {
${BARE_CHANNEL}
  const api = () => window.api.app.getVersion();
  // performance.now() is coarse in WebKit, so each sample is the mean of a batch of calls.
  const timeBatch = async (f) => { const t = performance.now(); for (let i = 0; i < batch; i++) await f(); return (performance.now() - t) / batch; };
  try {
    for (let i = 0; i < 50; i++) { await version(); await api(); }
    const bareTimes = [], apiTimes = [];
    for (let i = 0; i < count; i++) {
      if (i % 2) { bareTimes.push(await timeBatch(version)); apiTimes.push(await timeBatch(api)); }
      else { apiTimes.push(await timeBatch(api)); bareTimes.push(await timeBatch(version)); }
    }
    done({ bareTimes, apiTimes });
  } catch (e) {
    done({ error: String(e && e.stack || e) });
  } finally {
    restore();
  }
})();
`;

// While the page waits on `work`, pings app_get_version back to back: the host's main thread
// answers it, so a ping that waits is a main loop (or page) that stalls.
const STALL_SCRIPT = `
const done = arguments[arguments.length - 1];
const [mode] = arguments;
(async () => {
${BARE_CHANNEL}
  const work = mode === "busy"
    ? () => Promise.all(Array.from({ length: 20 }, () => window.api.game.isNanosWorldRunning()))
    : () => new Promise((resolve) => setTimeout(resolve, 250));
  try {
    let settled = false, longest = 0, pings = 0;
    const t0 = performance.now();
    const all = work().then(() => { settled = true; });
    while (!settled) { const t = performance.now(); await version(); longest = Math.max(longest, performance.now() - t); pings++; }
    await all;
    done({ longest, pings, duration: performance.now() - t0 });
  } catch (e) {
    done({ error: String(e && e.stack || e) });
  } finally {
    restore();
  }
})();
`;

interface StallResult {
  longest: number;
  pings: number;
  duration: number;
  error?: string;
}

interface BridgeResult {
  bareTimes: number[];
  apiTimes: number[];
  error?: string;
}

/** A fresh home for the launcher, signed in, with this machine's caches of ours. */
async function signedInHome(label: string, env: Env): Promise<Home> {
  const home = await freshHome(label);
  Object.assign(home.env, machineCaches("ours"));
  await seedHost(home, env.token);
  return home;
}

// The hub has settled once its first screen is on and the session restoration is done, and the
// start-up's motion (intro clip, first drifts) is over, so the figures are the resting hub's.
const HUB_AT_REST = `return !!document.querySelector('[data-testid="hub"]') && !!window.api &&
  !document.querySelector("video") && document.getAnimations().every((a) => a.playState !== "running");`;

async function hubAtRest(session: Session) {
  const deadline = performance.now() + 90000;
  while (!(await session.execute<boolean>(HUB_AT_REST))) {
    if (performance.now() > deadline)
      throw new Error("the launcher did not reach the hub under WebDriver");
    await new Promise((r) => setTimeout(r, 100));
  }
}

async function measureBridge(env: Env) {
  log(
    "window.api round trip and main-loop stalls, in the launcher's own web view through WebKitWebDriver",
  );
  const home = await signedInHome("bridge", env);
  // The host's bench-only tick: every gap of its main loop over 2 ms is written to stderr.
  home.env.TARNWICK_MAIN_LOOP_PROBE = "2";
  const session = await openSession(HOST, home.env);
  try {
    await hubAtRest(session);
    const batch = 10;
    const r = await session.executeAsync<BridgeResult>(BRIDGE_SCRIPT, [
      Math.round(ROUND_TRIPS / batch),
      batch,
    ]);
    if (r.error) throw new Error(r.error);
    raw.bridge = r;
    const [b50, b99, a50, a99] = [
      median(r.bareTimes),
      quantile(r.bareTimes, 0.99),
      median(r.apiTimes),
      quantile(r.apiTimes, 0.99),
    ];
    rows.push({
      figure: "window.api round trip (app.getVersion) p50",
      ours: ms(a50),
      floor: `bare ${ms(b50)}`,
      ratio: `${(a50 / b50).toFixed(2)}× bare`,
      budget: "≤ 2× bare round trip",
      pass: a50 <= 2 * b50,
      note: `per call, from batches of ${batch} sequential calls; "bare" posts the same command text on the same web view's channel`,
    });
    rows.push({
      figure: "window.api round trip (app.getVersion) p99",
      ours: ms(a99),
      floor: `bare ${ms(b99)}`,
      ratio: `${(a99 / b99).toFixed(2)}× bare`,
      budget: "≤ 2× bare round trip",
      pass: a99 <= 2 * b99,
    });
    const gaps = (from: number) =>
      session
        .lines()
        .slice(from)
        .map((l) => Number(l.match(/main loop gap ([\d.]+) ms/)?.[1] ?? 0));
    const rounds: Array<{ mode: string; ping: number; loop: number; duration: number }> = [];
    for (let round = 0; round < 5; round++) {
      for (const mode of ["idle", "busy"]) {
        const from = session.lines().length;
        const x = await session.executeAsync<StallResult>(STALL_SCRIPT, [mode]);
        if (x.error) throw new Error(x.error);
        // The driver hands the host's stderr on as it comes; the last gap may trail the reply.
        await new Promise((resolve) => setTimeout(resolve, 50));
        rounds.push({
          mode,
          ping: x.longest,
          loop: Math.max(0, ...gaps(from)),
          duration: x.duration,
        });
      }
    }
    raw.stall = rounds;
    const worst = (mode: string, key: "ping" | "loop") =>
      Math.max(...rounds.filter((x) => x.mode === mode).map((x) => x[key]));
    const probed = session.lines().some((l) => l.includes("main loop probe on"));
    rows.push({
      figure: "longest main-loop stall, 20 is_nanos_world_running",
      ours: probed ? ms(Math.max(worst("busy", "loop"), 2)) : "n/a",
      floor: `idle ${ms(Math.max(worst("idle", "loop"), 2))}`,
      budget: "≤ 16 ms",
      pass: probed ? worst("busy", "loop") <= 16 : null,
      note: `the host's main loop ticking every 1 ms (TARNWICK_MAIN_LOOP_PROBE; gaps under 2 ms not reported), 5 rounds of 20 calls (${ms(median(rounds.filter((x) => x.mode === "busy").map((x) => x.duration)))} each, median); longest app_get_version round trip seen from the page meanwhile: ${ms(worst("busy", "ping"))} (idle: ${ms(worst("idle", "ping"))})`,
    });
  } finally {
    await session.close();
    await home.remove();
  }
}

// Walks every screen of the sidebar and the settings page, a few seconds each as a player would
// look at them, then comes back to the hub.
const WALK_SCRIPT = `
const done = arguments[arguments.length - 1];
const [dwellMs] = arguments;
(async () => {
  const wait = (ms) => new Promise((r) => setTimeout(r, ms));
  const until = async (what, test) => {
    for (let i = 0; i < 300; i++) { if (test()) return; await wait(100); }
    throw new Error("the walk never reached " + what);
  };
  const navButtons = () => [...document.querySelectorAll("[data-testid=sidebar] nav button")];
  const visited = [];
  try {
    const count = navButtons().length;
    for (let i = 1; i <= count; i++) {
      const index = i % count;
      const label = navButtons()[index].textContent.trim();
      navButtons()[index].click();
      await until(label, () => navButtons()[index]?.getAttribute("aria-current") === "page");
      if (index !== 0) { visited.push(label); await wait(dwellMs); }
      if (i === count - 1) {
        document.querySelector('[data-testid=sidebar] button[aria-label="Paramètres"]').click();
        await until("the settings", () => !navButtons().some((b) => b.getAttribute("aria-current") === "page"));
        visited.push("Paramètres");
        await wait(dwellMs);
      }
    }
    done({ visited });
  } catch (e) {
    done({ error: String(e && e.stack || e) });
  }
})();
`;

async function measureWalk(env: Env) {
  log(
    "memory on the hub after walking every screen once, against the same window fresh on the hub",
  );
  const home = await signedInHome("walk", env);
  // The collector's log: the page's live JS heap fresh and after, beside the processes' memory.
  home.env.JSC_logGC = "1";
  const session = await openSession(HOST, home.env);
  const heap = new HeapLog();
  const liveHeap = () => (heap.read(session.lines()), heap.liveKiB());
  try {
    await hubAtRest(session);
    const hz = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).trim());
    const fresh = await cpuOver(session.pid, WINDOW_S, hz);
    const freshFiles = await snapshot(await processTree(session.pid));
    const freshHeap = liveHeap();
    const walked = await session.executeAsync<{ visited: string[]; error?: string }>(WALK_SCRIPT, [
      QUICK ? 2000 : 4000,
    ]);
    if (walked.error) throw new Error(walked.error);
    const peak = await sample(session.pid);
    // Back on the hub: what it holds once the screens left have had their time to go.
    const after = await cpuOver(session.pid, WINDOW_S, hz);
    const files = total(
      compare(freshFiles, await snapshot(await processTree(session.pid))),
      "file",
    );
    const afterHeap = liveHeap();
    const heapText = (kib: number | null) => (kib === null ? "unknown" : mib(kib));
    const web = (x: { processes: Array<{ comm: string; pssKiB: number }> }) =>
      x.processes
        .filter((p) => p.comm.startsWith("WebKitWebProces"))
        .reduce((a, p) => a + p.pssKiB, 0);
    raw.walk = {
      visited: walked.visited,
      freshKiB: fresh.after.pssKiB,
      peakKiB: peak.pssKiB,
      afterKiB: after.after.pssKiB,
      fresh: fresh.processes,
      after: after.processes,
    };
    const sampled = after.after.pssKiB / fresh.after.pssKiB;
    const grown = heldKiB(after.after) - heldKiB(fresh.after);
    const ratio = (fresh.after.pssKiB + grown) / fresh.after.pssKiB;
    rows.push({
      figure: `memory on the hub ${WINDOW_S} s after walking every screen once (PSS, all processes)`,
      ours: mib(after.after.pssKiB),
      floor: `fresh ${mib(fresh.after.pssKiB)}`,
      ratio: `${sampled.toFixed(2)}× fresh`,
      budget: "≤ 1.25× fresh on the hub",
      pass: sampled <= 1.25,
      note: `under WebDriver (both figures include the driver); visited ${walked.visited.join(", ")}; ${mib(peak.pssKiB)} on arriving back; the web process ${mib(web(fresh.after))} fresh, ${mib(web(after.after))} after; private dirty ${mib(fresh.after.privateDirtyKiB)} → ${mib(after.after.privateDirtyKiB)} (${(after.after.privateDirtyKiB / fresh.after.privateDirtyKiB).toFixed(2)}×); mapped files (smaps by path, the pages the processes wrote left out) PSS ${mib(files.before.pssKiB - files.before.anonymousKiB)} → ${mib(files.after.pssKiB - files.after.anonymousKiB)}, Rss ${mib(files.before.rssKiB - files.before.anonymousKiB)} → ${mib(files.after.rssKiB - files.after.anonymousKiB)}; the page's live JS heap after its last full collection ${heapText(freshHeap)} → ${heapText(afterHeap)}`,
    });
    rows.push({
      figure: `diagnosis: memory on the hub after the walk, mapped files by their resident pages`,
      ours: mib(fresh.after.pssKiB + grown),
      floor: `fresh ${mib(fresh.after.pssKiB)}`,
      ratio: `${ratio.toFixed(2)}× fresh`,
      budget: "(beside the PSS row, not in its place)",
      pass: null,
      note: `the fresh PSS plus the growth of the anonymous and shared-memory PSS and of the mapped files' resident pages (RssFile of every process, at full size: ${mib(fresh.after.rssFileKiB)} → ${mib(after.after.rssFileKiB)}): a file page the launcher maps more counts whole, a share other programs on the machine take or give up does not`,
    });
    await measureStoppedPage(session, hz);
  } finally {
    await session.close();
    await home.remove();
  }
}

// Stops every clock the page has (timers, frame callbacks, animations, videos) and keeps it from
// starting new ones: what is left is WebKit and GTK holding this page, with its streams open.
const STOP_PAGE_CLOCKS = `
  const last = setTimeout(() => {}, 0);
  for (let id = 0; id <= last + 1000; id++) { clearTimeout(id); clearInterval(id); }
  window.setTimeout = window.setInterval = window.requestAnimationFrame = window.requestIdleCallback = () => 0;
  for (const a of document.getAnimations()) a.pause();
  for (const v of document.querySelectorAll("video")) v.pause();
  return last;`;

/**
 * Idle CPU of the launcher's own page with its clocks stopped, shown and then minimised: splits
 * the idle figures into the page's work and the engine's floor under this page, and records what
 * the page is told when its window is unmapped.
 */
async function measureStoppedPage(session: Session, hz: number) {
  const host = (await sample(session.pid)).processes.find((p) => p.comm === "tarnwick");
  if (!host) throw new Error("no launcher process under the WebDriver session");
  const engine = (x: Awaited<ReturnType<typeof cpuOver>>) =>
    x.processes.filter((p) => p.comm !== "WebKitWebDriver").reduce((a, p) => a + p.cpuPercent, 0);
  await session.execute(STOP_PAGE_CLOCKS);
  log("  the page's clocks stopped: the hub shown, then minimised");
  const shown = await cpuOver(session.pid, WINDOW_S, hz);
  minimise(host.pid);
  await new Promise((r) => setTimeout(r, 2000));
  const visibility = await session.execute<string>("return document.visibilityState;");
  const hidden = await cpuOver(session.pid, WINDOW_S, hz);
  raw.stoppedPage = { shown: shown.processes, hidden: hidden.processes, visibility };
  const byProcess = (x: Awaited<ReturnType<typeof cpuOver>>) =>
    x.processes.map((p) => `${p.comm} ${p.cpuPercent.toFixed(2)} %`).join(", ");
  rows.push({
    figure: `diagnosis: idle CPU on the hub with the page's clocks stopped, ${WINDOW_S} s (shown, minimised)`,
    ours: `${engine(shown).toFixed(2)} %, ${engine(hidden).toFixed(2)} %`,
    budget: "(against the idle rows: the engine's share)",
    pass: null,
    note: `under WebDriver after the walk, its driver left out; every timer, frame callback, animation and video of the page stopped, its streams still open; minimised, the page reports visibilityState "${visibility}". Shown: ${byProcess(shown)}; minimised: ${byProcess(hidden)}`,
  });
}

// ---------------------------------------------------------------- while the game runs

// The stand-in game: records how it was started, then runs until it is ended, under the image
// name the launcher looks for (a shell script keeps its own name; `exec sleep` would not).
const STANDIN_GAME = `#!/bin/sh
here=$(dirname "$0")
echo $$ > "$here/pid"
{ pwd -P; for arg in "$@"; do printf '%s\\n' "$arg"; done; } > "$here/started.txt"
while :; do sleep 3600; done
`;

// The launcher lets the game run on its own, so the run ends it: its whole session (the launcher
// starts it as a session of its own, the script and its `sleep`), or the script alone.
async function endStandinGame(folder: string) {
  const pid = Number(await readFile(path.join(folder, "pid"), "utf8").catch(() => ""));
  if (!Number.isInteger(pid) || pid <= 1) return;
  for (const target of [-pid, pid]) {
    try {
      process.kill(target, "SIGKILL");
    } catch {
      // Not a group leader, or already gone: the next target, or nothing left to end.
    }
  }
}
const GAME_MINUTES = QUICK ? 1 : 5;
// Not the launcher: the driver that pressed Play, and the game it started.
const NOT_OURS = new Set(["WebKitWebDriver", "NanosWorld.exe", "sleep"]);

/**
 * The launcher left open while the game runs, after Play: shown behind the game, then minimised,
 * each for GAME_MINUTES: CPU, PSS and private dirty memory of its own processes.
 */
async function measureGame(env: Env) {
  log(
    `while the game runs: Play on the hub, then ${GAME_MINUTES} min shown and ${GAME_MINUTES} min minimised`,
  );
  const home = await signedInHome("game", env);
  const folder = path.join(home.dir, "Games", "Nanos World");
  await mkdir(folder, { recursive: true });
  await writeFile(path.join(folder, "NanosWorld.exe"), STANDIN_GAME, { mode: 0o755 });
  const settings = path.join(home.env.XDG_CONFIG_HOME!, "com.ostrelyn.launcher", "settings.json");
  await writeFile(settings, JSON.stringify({ authToken: env.token, gamePath: folder }));
  const session = await openSession(HOST, home.env);
  try {
    await hubAtRest(session);
    const until = async (what: string, script: string) => {
      const deadline = performance.now() + 60000;
      while (!(await session.execute<boolean>(script))) {
        if (performance.now() > deadline) throw new Error(`the launcher never showed ${what}`);
        await new Promise((r) => setTimeout(r, 200));
      }
    };
    await until(
      "Play enabled",
      `const b = document.querySelector("[data-testid=play-button]"); return !!b && !b.disabled;`,
    );
    await session.execute(`document.querySelector("[data-testid=play-button]").click();`);
    const started = path.join(folder, "started.txt");
    const deadline = performance.now() + 60000;
    for (;;) {
      if (
        await stat(started).then(
          () => true,
          () => false,
        )
      )
        break;
      if (performance.now() > deadline) throw new Error("the stand-in game was never started");
      await fetch(`${env.api}/__dev/queue/admit`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ serverId: "srv_tarnwick_main", user: ACCOUNT.email }),
      }).catch(() => undefined);
      await new Promise((r) => setTimeout(r, 1000));
    }
    await until(
      "the hub back after the game started",
      `return !document.querySelector("[data-testid=queue-panel]");`,
    );
    const hz = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).trim());
    const ours = (x: Awaited<ReturnType<typeof cpuOver>>) => {
      const mine = x.processes.filter((p) => !NOT_OURS.has(p.comm));
      const sum = (k: "cpuPercent" | "pssKiB" | "privateDirtyKiB") =>
        mine.reduce((a, p) => a + p[k], 0);
      return { cpu: sum("cpuPercent"), pss: sum("pssKiB"), dirty: sum("privateDirtyKiB"), mine };
    };
    const shown = ours(await cpuOver(session.pid, GAME_MINUTES * 60, hz));
    // The kernel keeps the first 15 bytes of a program's name.
    const name = path.basename(HOST).slice(0, 15);
    const host = (await sample(session.pid)).processes.find((p) => p.comm === name);
    if (!host) throw new Error("no launcher process under the WebDriver session");
    minimise(host.pid);
    await new Promise((r) => setTimeout(r, 2000));
    const hidden = ours(await cpuOver(session.pid, GAME_MINUTES * 60, hz));
    raw.game = { shown: shown.mine, hidden: hidden.mine };
    const byProcess = (x: typeof shown) =>
      x.mine.map((p) => `${p.comm} ${p.cpuPercent.toFixed(2)} %`).join(", ");
    const span = `${GAME_MINUTES} min`;
    rows.push({
      figure: `while the game runs: idle CPU, the launcher shown behind it / minimised, ${span} each`,
      ours: `${shown.cpu.toFixed(2)} % / ${hidden.cpu.toFixed(2)} %`,
      budget: "≤ 0.3 % / ≤ 0.15 % of one core",
      pass: shown.cpu <= 0.3 && hidden.cpu <= 0.15,
      note: `after Play on the hub, the stand-in game admitted from the queue and started (it runs in a session of its own, outside the launcher's processes); the launcher's processes only (its WebDriver and the game left out). Shown: ${byProcess(shown)}; minimised: ${byProcess(hidden)}`,
    });
    rows.push({
      figure: `while the game runs: PSS and private dirty memory, shown / minimised, after ${span} each`,
      ours: `${mib(shown.pss)}, ${mib(shown.dirty)} / ${mib(hidden.pss)}, ${mib(hidden.dirty)}`,
      budget: "(beside the hub's memory rows)",
      pass: null,
      note: "sampled at the end of each window (smaps_rollup of every process of the launcher)",
    });
  } finally {
    await session.close();
    await endStandinGame(folder);
    await home.remove();
  }
}

async function measureSoak(env: Env) {
  log(
    `soak: ${SOAK_MINUTES} min signed in on the hub while the stand-in pushes live events, sampled each minute`,
  );
  const home = await signedInHome("soak", env);
  // The collector's own log gives the page's live JS heap without a debugger attached.
  home.env.JSC_logGC = "1";
  const run = start(HOST, [], home.env);
  try {
    await run.waitLine(/first screen painted: hub at/, 60000);
    const hz = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).trim());
    await settle(run.child.pid!, hz);
    const result = await soak(run, { origin: env.api, user: ACCOUNT.email }, SOAK_MINUTES, 10, log);
    const samples = result.samples;
    raw.soak = samples;
    // WebKit's memory-pressure handler gives caches back in steps, so single samples saw-tooth:
    // growth compares the median of the first sixth of the minutes with that of the last sixth
    // (minute 0, taken before the first event, is left out).
    const span = Math.max(1, Math.floor(SOAK_MINUTES / 6));
    const ends = (xs: number[]) => [median(xs.slice(1, 1 + span)), median(xs.slice(-span))];
    const [first, last] = ends(samples.map((x) => x.pssKiB));
    const growth = (last - first) / first;
    const [ownFirst, ownLast] = ends(samples.map(heldKiB));
    const ownGrowth = (ownLast - ownFirst) / first;
    // PSS by what backs it, and the private dirty pages: the part a leak would grow.
    const change = (
      key: "privateDirtyKiB" | "pssAnonKiB" | "pssFileKiB" | "pssShmemKiB" | "rssFileKiB",
    ) => {
      const [a, b] = ends(samples.map((x) => x[key]));
      return { a, b, text: `${mib(a)} → ${mib(b)} (${(((b - a) / a) * 100).toFixed(1)} %)` };
    };
    const dirty = change("privateDirtyKiB");
    const dirtyGrowth = (dirty.b - dirty.a) / dirty.a;
    const heaps = samples.map((x) => x.heapKiB).filter((x): x is number => x !== null);
    const [heapFirst, heapLast] = ends(heaps);
    const heapGrowth = heaps.length >= 2 ? (heapLast - heapFirst) / 1024 : NaN;
    const events = `an event every 10 s (notification, ticket reply, credits, server and queue move, in turn); medians of minutes 1–${span} and of the last ${span} (minute 0, before the first event, left out)`;
    rows.push({
      figure: `soak: PSS growth over ${SOAK_MINUTES} min on the hub with live events`,
      ours: `${(growth * 100).toFixed(1)} %`,
      floor: `${mib(first)} → ${mib(last)}`,
      budget: "≤ 5 % (over 30 min)",
      pass: growth <= 0.05,
      note: `${events}; PSS by minute: ${samples.map((x) => (x.pssKiB / 1024).toFixed(0)).join(", ")} MiB; PSS by what backs it: anonymous ${change("pssAnonKiB").text}, mapped files ${change("pssFileKiB").text}, shared memory ${change("pssShmemKiB").text}`,
    });
    rows.push({
      figure: `diagnosis: soak, growth over ${SOAK_MINUTES} min with mapped files by their resident pages`,
      ours: `${(ownGrowth * 100).toFixed(1)} %`,
      floor: `${mib(first)} → ${mib(first + ownLast - ownFirst)}`,
      budget: "(beside the PSS row, not in its place)",
      pass: null,
      note: `the growth of the anonymous and shared-memory PSS plus that of the mapped files' resident pages (RssFile of every process, at full size: ${change("rssFileKiB").text}), against the PSS of the first minutes: a file page the launcher maps more counts whole, a share other programs on the machine take or give up does not`,
    });
    rows.push({
      figure: `diagnosis: soak, growth of private dirty memory over ${SOAK_MINUTES} min`,
      ours: `${(dirtyGrowth * 100).toFixed(1)} %`,
      floor: `${mib(dirty.a)} → ${mib(dirty.b)}`,
      budget: "(beside the PSS row, not in its place)",
      pass: null,
      note: `Private_Dirty summed over the processes: pages only the launcher wrote (heaps, JS, decoded pictures), what a leak grows; unlike PSS it does not move when other programs map or drop the same libraries, fonts or buffers. By minute: ${samples.map((x) => (x.privateDirtyKiB / 1024).toFixed(0)).join(", ")} MiB`,
    });
    rows.push(soakFilesRow(result));
    rows.push({
      figure: `soak: JS heap growth over ${SOAK_MINUTES} min`,
      ours: Number.isNaN(heapGrowth) ? "n/a" : `${heapGrowth.toFixed(2)} MiB`,
      floor: heaps.length >= 2 ? `${mib(heapFirst)} → ${mib(heapLast)}` : "",
      budget: "≤ 5 MiB (over 30 min)",
      pass: Number.isNaN(heapGrowth) ? null : heapGrowth <= 5,
      note: `live heap after the page's last full collection in each minute (JSC_logGC): ${heaps.map((x) => (x / 1024).toFixed(1)).join(", ")} MiB`,
    });
  } finally {
    await run.stop();
    await home.remove();
  }
}

/**
 * The soak's mapped files, path by path between the minute its growth starts from and the last:
 * PSS that rises while Rss stays is a share given up by other programs; Rss that rises is the
 * launcher's own file pages becoming resident (or read back after the kernel evicted them, which
 * the machine's reclaim counters show).
 */
function soakFilesRow({ mappings, reclaim }: Awaited<ReturnType<typeof soak>>) {
  const files = total(mappings.changes, "file");
  // A file mapping's pages the process wrote are anonymous memory, counted in the anonymous rows.
  const cached = (m: { rssKiB: number; anonymousKiB: number }) => m.rssKiB - m.anonymousKiB;
  const fileChanges = mappings.changes.filter((c) => kindOf(c.name) === "file");
  const moves = (by: (c: (typeof fileChanges)[number]) => number) =>
    [...fileChanges]
      .filter((c) => Math.abs(by(c)) >= 100)
      .sort((x, y) => Math.abs(by(y)) - Math.abs(by(x)))
      .slice(0, 5)
      .map(
        (c) =>
          `${path.basename(c.name)} PSS ${signed(c.after.pssKiB - c.before.pssKiB)}, Rss ${signed(cached(c.after) - cached(c.before))}`,
      )
      .join("; ") || "none over 0.1 MiB";
  raw.soakMappings = { ...mappings, changes: mappings.changes.slice(0, 60), reclaim };
  const pages = (k: keyof typeof reclaim.before) => mib((reclaim.after[k] - reclaim.before[k]) * 4);
  const [a, b] = [cached(files.before), cached(files.after)];
  return {
    figure: `diagnosis: soak, resident pages of mapped files (Rss) over ${SOAK_MINUTES} min`,
    ours: `${(((b - a) / a) * 100).toFixed(1)} %`,
    floor: `${mib(a)} → ${mib(b)}`,
    budget: "(beside the PSS row, not in its place)",
    pass: null,
    note: `every mapped file of every process (libraries, fonts, caches; /proc/<pid>/smaps by path, the pages the processes wrote left out), minute ${mappings.from} against minute ${mappings.to}: their PSS ${mib(files.before.pssKiB - files.before.anonymousKiB)} → ${mib(files.after.pssKiB - files.after.anonymousKiB)}, their Rss ${mib(a)} → ${mib(b)}; PSS that moves while Rss stays is other programs mapping or dropping the same files. Largest PSS moves: ${moves((c) => c.after.pssKiB - c.before.pssKiB)}. Largest Rss moves: ${moves((c) => cached(c.after) - cached(c.before))}. Meanwhile the machine evicted ${pages("evictedFilePages")} of file pages and read back ${pages("refaultedFilePages")} after an eviction (/proc/vmstat)`,
  };
}

const signed = (kib: number) => `${kib >= 0 ? "+" : "−"}${mib(Math.abs(kib))}`;

function runAsync(
  command: string,
  args: string[],
): Promise<{ status: number | null; stdout: string; stderr: string }> {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { stdio: ["ignore", "pipe", "pipe"] });
    let stdout = "";
    let stderr = "";
    child.stdout.on("data", (c) => (stdout += c));
    child.stderr.on("data", (c) => (stderr += c));
    child.once("error", reject);
    child.once("close", (status) => resolve({ status, stdout, stderr }));
  });
}

async function measureUpdate() {
  log(
    "update verification: the updater's check against b2sum on the same 100 MiB package, with hyperfine",
  );
  const dir = path.join(tmpdir(), `tarnwick-bench-update-${process.pid}`);
  await mkdir(dir, { recursive: true });
  try {
    const key = path.join(ROOT, "devapi/keys/update.key");
    const pub = path.join(ROOT, "devapi/keys/update.pub");
    const makePackage = (name: string, mibs: number) => {
      const file = path.join(dir, name);
      const fd = openSync(file, "w");
      const chunk = Buffer.alloc(1 << 20);
      for (let i = 0; i < mibs; i++) writeSync(fd, randomFillSync(chunk));
      closeSync(fd);
      execFileSync("minisign", ["-S", "-s", key, "-m", file, "-x", `${file}.minisig`], {
        stdio: "ignore",
      });
      return file;
    };
    const big = makePackage("package-100.bin", 100);
    const small = makePackage("package-10.bin", 10);
    const json = path.join(dir, "hyperfine.json");
    const runs = QUICK ? 5 : 15;
    const hf = spawnSync(
      "hyperfine",
      [
        "--warmup",
        "2",
        "--runs",
        String(runs),
        "--export-json",
        json,
        "--style",
        "none",
        "-n",
        "b2sum",
        `b2sum ${big}`,
        "-n",
        "ours",
        `${UPDATE} verify ${big} ${big}.minisig ${pub}`,
      ],
      { encoding: "utf8" },
    );
    if (hf.status !== 0) throw new Error(`hyperfine failed: ${hf.stderr}`);
    const results = JSON.parse(await readFile(json, "utf8")).results as Array<{
      command: string;
      median: number;
    }>;
    const t = Object.fromEntries(results.map((x) => [x.command, x.median]));
    const rate = (s: number) => 100 / s;
    // Peak memory of whole downloads, over loopback, for two sizes of package.
    const served = await serveFolder(dir);
    // The server lives in this process, so the download runs without blocking it.
    const peak = async (file: string) => {
      const out = await runAsync("/usr/bin/time", [
        "-f",
        "maxrss_kib %M",
        UPDATE,
        "download",
        `${served.origin}/${path.basename(file)}`,
        `${file}.minisig`,
        pub,
        `${file}.got`,
      ]);
      if (out.status !== 0) throw new Error(`download failed: ${out.stderr}`);
      return Number(out.stderr.match(/maxrss_kib (\d+)/)![1]);
    };
    let peakBig: number, peakSmall: number;
    try {
      peakSmall = await peak(small);
      peakBig = await peak(big);
    } finally {
      await served.close();
    }
    raw.update = { seconds: t, peakSmall, peakBig };
    const ratio = t.b2sum / t.ours;
    rows.push({
      figure: "update verification, 100 MiB package",
      ours: `${rate(t.ours).toFixed(0)} MiB/s`,
      floor: `b2sum ${rate(t.b2sum).toFixed(0)} MiB/s`,
      ratio: `${ratio.toFixed(2)}× b2sum`,
      budget: "≥ 0.8× b2sum",
      pass: ratio >= 0.8,
      note: `hyperfine medians over ${runs} runs: ours ${ms(t.ours * 1000)}, b2sum ${ms(t.b2sum * 1000)}`,
    });
    rows.push({
      figure: "peak memory during a download (10 MiB → 100 MiB)",
      ours: `${mib(peakSmall)} → ${mib(peakBig)}`,
      ratio: `${(peakBig / peakSmall).toFixed(2)}× for 10× the bytes`,
      budget: "independent of size",
      // Allocator noise is a few hundred KiB; a package held in memory would add 90 MiB.
      pass: peakBig - peakSmall < 4096,
      note: "maximum resident set of the update driver (/usr/bin/time), downloading over loopback and verifying",
    });
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}

// ---------------------------------------------------------------- the run

function table(): string {
  const head = ["figure", "ours", "floor / baseline", "Chromium", "ratio", "budget", "result"];
  const body = rows.map((r) => [
    r.figure,
    r.ours,
    r.floor ?? "",
    r.chromium ?? "",
    r.ratio ?? "",
    r.budget,
    r.pass === null ? "" : r.pass ? "pass" : "FAIL",
  ]);
  const lines = [head, head.map(() => "---"), ...body].map((cells) => `| ${cells.join(" | ")} |`);
  const notes = rows.filter((r) => r.note).map((r) => `- ${r.figure}: ${r.note}`);
  return [...lines, "", ...notes].join("\n");
}

async function main() {
  await mkdir(OUT, { recursive: true });
  const began = new Date();
  const services = await freshHome("services");
  cacheRoot = path.join(services.dir, "machine-caches");
  let api: Awaited<ReturnType<typeof startDevApi>> | null = null;
  let ui: Served | null = null;
  try {
    const env: Env = { api: "", ui: null as never, token: "" };
    if (["start", "player", "memory", "walk", "game", "soak", "bridge"].some((x) => ONLY.has(x))) {
      api = await startDevApi(ROOT, API_PORT, services.env);
      env.api = api.origin;
      const login = await fetch(`${api.origin}/api/auth/login`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify(ACCOUNT),
      });
      env.token = ((await login.json()) as { token: string }).token;
      if (!env.token) throw new Error("the stand-in API gave no token");
      const uiDir = path.join(services.dir, "ui-browser");
      log("building the interface with the browser stand-in for Chromium");
      await buildBrowserInterface(ROOT, uiDir, api.origin, services.env);
      const signedIn = `<!doctype html><meta charset="utf-8"><script>
localStorage.setItem("tarnwick-standin:store:authToken", ${JSON.stringify(JSON.stringify(env.token))});
location.replace("/index.html");</script>`;
      ui = await serveFolder(uiDir, { pages: { "/__bench_signed_in.html": () => signedIn } });
      env.ui = ui;
    }
    // A section that fails (having stopped what it started) is a row of the table; the others
    // still run, so one fault does not lose a whole run's figures.
    const section = async (name: string, measure: () => Promise<void>) => {
      if (!ONLY.has(name)) return;
      try {
        await measure();
      } catch (error) {
        log(`the ${name} section failed: ${error instanceof Error ? error.stack : error}`);
        rows.push({
          figure: `the ${name} section`,
          ours: "failed",
          budget: "runs to its end",
          pass: false,
          note: String(error instanceof Error ? error.message : error).split("\n")[0],
        });
      }
    };
    await section("size", measureSize);
    await section("start", () => measureStart(env));
    await section("player", () => measurePlayer(env));
    await section("memory", () => detectMode(env));
    await section("bridge", () => measureBridge(env));
    await section("memory", () => measureSignedIn(env));
    await section("walk", () => measureWalk(env));
    await section("game", () => measureGame(env));
    await section("soak", () => measureSoak(env));
    await section("update", measureUpdate);
  } finally {
    await ui?.close();
    await api?.stop();
    await services.remove();
  }
  const cpu =
    (await readFile("/proc/cpuinfo", "utf8")).match(/model name\s*:\s*(.*)/)?.[1] ?? "unknown CPU";
  const header = `Run ${began.toISOString()} on ${cpu}, ${QUICK ? "BENCH_QUICK=1 (short windows)" : "full windows"}, under Xvfb.`;
  const text = `${header}\n\n${table()}\n`;
  await writeFile(path.join(OUT, "table.md"), text);
  await writeFile(
    path.join(OUT, "results.json"),
    JSON.stringify({ began, quick: QUICK, rows, raw }, null, 2),
  );
  process.stdout.write(`\n${text}\n`);
  const failed = rows.filter((r) => r.pass === false).length;
  process.stdout.write(
    failed
      ? `bench: ${failed} figure(s) over budget (see above)\n`
      : "bench: every figure within budget\n",
  );
}

installCleanup(log);
main().catch((error) => {
  process.stderr.write(`bench: ${error instanceof Error ? error.stack : error}\n`);
  process.exit(1);
});
