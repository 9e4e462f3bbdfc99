// What the player sees at a start: the window's first pixels, the intro's first frame and its
// removal, the screen under it, filmed against Chromium; a strip of a warm start.
import { execFileSync, spawnSync } from "node:child_process";
import { mkdir, readFile } from "node:fs/promises";
import path from "node:path";
import {
  ACCOUNT,
  HOST,
  OUT,
  PAINTED,
  ROOT,
  STARTS,
  WINDOW,
  cacheRoot,
  launch,
  log,
  median,
  ms,
  raw,
  rows,
  useMachineCaches,
  type Env,
} from "../bench.ts";
import { INTRO_FIRST_FRAME, INTRO_REMOVED, readyUnder, type Expected } from "../intro.ts";
import { freshHome, start, type Running } from "../proc.ts";
import {
  clipStartOnScreen,
  decodeClip,
  film,
  firstChange,
  stripFrames,
  writeStrip,
  type Region,
} from "../screen.ts";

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

export async function measurePlayer(env: Env) {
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
        const onScreen = clipStartOnScreen(whole.frames, clip, 30, whole.width, whole.height, {
          after: run.startedAt,
        });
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
    note: `the whole window filmed at 25 frames a second (ffmpeg x11grab); the clip opens with a 1.5 s brightening from black onto a steady level: the film's mean level over the window's middle, from the layer's black to its steady part, is put on the scale of the decoded clip's, and where the film crosses a quarter, half and three quarters of that ramp, less where the clip does, dates the clip's start on screen (median of the three); ${checks.join("; ")}. Strips: ${subjects.map(([label]) => `strip-${label}.png`).join(", ")} in the results folder`,
  });
}

/** A warm, signed-out start of `viewer`, with another build of the launcher if given. */
async function launchWith(viewer: Viewer, env: Env, host: string) {
  if (viewer !== "ours" || host === HOST) return launch(viewer, env, false);
  const home = await freshHome("before");
  await useMachineCaches(home, "ours");
  return { run: start(host, [], home.env), home };
}
