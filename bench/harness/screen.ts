// What the player sees: the X screen filmed by ffmpeg (x11grab) while a program starts, read frame
// by frame in this process, each frame stamped with its arrival (performance.now()).
import { spawn } from "node:child_process";
import { mkdir, rm, writeFile } from "node:fs/promises";
import path from "node:path";
import { execFileSync } from "node:child_process";
import { whileRunning } from "./cleanup.ts";

export interface Region {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** One RGB frame (3 bytes a pixel), `width` × `height` after ffmpeg's scaling. */
export interface Frame {
  at: number;
  rgb: Buffer;
}

export interface Film {
  width: number;
  height: number;
  frames: Frame[];
  /** Resolves with the first frame, so a start is timed against a screen already being filmed. */
  first: Promise<Frame>;
  stop(): Promise<void>;
}

/**
 * Films `region` of the X display at `fps`, scaled by `scale` (1 keeps every pixel). Only the
 * frames are kept; a small region at a high rate times a change, a whole window at 25 fps is a
 * strip and a cross-check.
 */
export function film(region: Region, fps: number, scale = 1): Film {
  const width = Math.round(region.width * scale);
  const height = Math.round(region.height * scale);
  const size = width * height * 3;
  const child = spawn(
    "ffmpeg",
    [
      ...["-v", "error", "-f", "x11grab", "-draw_mouse", "0", "-framerate", String(fps)],
      ...["-video_size", `${region.width}x${region.height}`],
      ...["-i", `${process.env.DISPLAY}+${region.x},${region.y}`],
      ...["-vf", `scale=${width}:${height}:flags=area`, "-pix_fmt", "rgb24"],
      // Each frame as it is grabbed: a small one would otherwise wait in the output buffer.
      ...["-flush_packets", "1", "-f", "rawvideo", "-"],
    ],
    { stdio: ["ignore", "pipe", "pipe"] },
  );
  const forget = whileRunning(() => child.kill("SIGKILL"));
  child.once("exit", forget);
  const frames: Frame[] = [];
  let pending: Buffer = Buffer.alloc(0);
  let errors = "";
  let gotFirst: (f: Frame) => void = () => {};
  let failed: (e: Error) => void = () => {};
  const first = new Promise<Frame>((resolve, reject) => ((gotFirst = resolve), (failed = reject)));
  child.stdout.on("data", (chunk: Buffer) => {
    const at = performance.now();
    pending = pending.length ? Buffer.concat([pending, chunk]) : chunk;
    while (pending.length >= size) {
      const frame = { at, rgb: Buffer.from(pending.subarray(0, size)) };
      pending = pending.subarray(size);
      frames.push(frame);
      if (frames.length === 1) gotFirst(frame);
    }
  });
  child.stderr.on("data", (c) => (errors += c));
  const exit = new Promise<void>((resolve) => child.once("exit", () => resolve()));
  void exit.then(() => failed(new Error(`ffmpeg ended before its first frame: ${errors}`)));
  return {
    width,
    height,
    frames,
    first,
    async stop() {
      if (child.exitCode === null) child.kill("SIGTERM");
      await exit;
    },
  };
}

/** Mean absolute difference per channel between two frames of the same size. */
export function difference(a: Buffer, b: Buffer): number {
  let sum = 0;
  for (let i = 0; i < a.length; i++) sum += Math.abs(a[i] - b[i]);
  return sum / a.length;
}

/** The first frame after `after` that differs from `base` by more than `threshold`. */
export function firstChange(frames: Frame[], base: Buffer, after: number, threshold = 4) {
  return frames.find((f) => f.at >= after && difference(f.rgb, base) > threshold) ?? null;
}

/** A frame's mean level over its middle: the top quarter (where a browser's info bar shifts the
 * page down) and the edges are left out. */
export function middleLevel(rgb: Buffer, width: number, height: number): number {
  let sum = 0;
  let count = 0;
  for (let y = Math.floor(height / 4); y < Math.floor((height * 9) / 10); y++)
    for (let x = Math.floor(width / 10); x < Math.floor((width * 9) / 10); x++)
      for (let c = 0; c < 3; c++, count++) sum += rgb[(y * width + x) * 3 + c];
  return sum / count;
}

/** Where a rising series first reaches `level`, interpolated between its two samples. */
function crossing(series: Array<[at: number, level: number]>, level: number): number | null {
  for (let i = 1; i < series.length; i++) {
    const [t0, l0] = series[i - 1];
    const [t1, l1] = series[i];
    if (l0 < level && l1 >= level) return t0 + ((level - l0) / (l1 - l0)) * (t1 - t0);
  }
  return null;
}

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

/**
 * The clip's start on screen as the film shows it. The clip opens with a slow brightening from
 * black (its first `rampS` seconds) onto a steady level (`steadyS`); no single frame of it can be
 * told from its neighbours on a small film, but the ramp can: the film's levels, from the layer's
 * black to the clip's steady part, are put on the same scale as the clip's own (so a renderer's
 * other colour range does not move them), and where the film crosses a quarter, half and three
 * quarters of the ramp, less where the clip does, is when the clip began (their median). Null
 * when the film never shows the ramp.
 */
export function clipStartOnScreen(
  film: Frame[],
  clip: Buffer[],
  clipFps: number,
  width: number,
  height: number,
  { after = 0, rampS = 1.5, steadyS = [1.7, 3.5] as [number, number] } = {},
): number | null {
  const clipLevels = clip.map((c) => middleLevel(c, width, height));
  const clipSteady = median(
    clipLevels.slice(Math.round(steadyS[0] * clipFps), Math.round(steadyS[1] * clipFps)),
  );
  const clipSeries = clipLevels
    .slice(0, Math.round(rampS * clipFps) + 1)
    .map((l, k): [number, number] => [
      (k / clipFps) * 1000,
      (l - clipLevels[0]) / (clipSteady - clipLevels[0]),
    ]);
  const filmed = film
    .filter((f) => f.at >= after)
    .map((f): [number, number] => [f.at, middleLevel(f.rgb, width, height)]);
  // The layer's black: the darkest the film shows in the two seconds from its first dark frame
  // (the grey screen before the window is far brighter than the clip ever is).
  const darkAt = filmed.findIndex(([, l]) => l < 8);
  if (darkAt < 0) return null;
  const fromDark = filmed.slice(darkAt);
  const black = Math.min(...fromDark.filter(([t]) => t <= fromDark[0][0] + 2000).map(([, l]) => l));
  // A first estimate from the raw levels, low on the ramp in case the screen's range is narrower,
  // finds the steady part; then both are put on one scale.
  const rough = crossing(
    fromDark.map(([t, l]) => [t, l - black]),
    (clipSteady - clipLevels[0]) * 0.3,
  );
  if (rough === null) return null;
  const roughStart = rough - (crossing(clipSeries, 0.3) ?? 0);
  const steady = fromDark
    .filter(([t]) => t >= roughStart + steadyS[0] * 1000 && t <= roughStart + steadyS[1] * 1000)
    .map(([, l]) => l);
  if (steady.length === 0) return null;
  const filmSteady = median(steady);
  if (filmSteady - black < 0.5) return null;
  const filmSeries = fromDark.map(([t, l]): [number, number] => [
    t,
    (l - black) / (filmSteady - black),
  ]);
  const starts: number[] = [];
  for (const share of [0.25, 0.5, 0.75]) {
    const onFilm = crossing(filmSeries, share);
    const inClip = crossing(clipSeries, share);
    if (onFilm !== null && inClip !== null) starts.push(onFilm - inClip);
  }
  return starts.length ? median(starts) : null;
}

/** The frames nearest each `every` ms from `from` to `to` (at or before each mark). */
export function stripFrames(frames: Frame[], from: number, to: number, every = 100) {
  const picked: Array<{ mark: number; frame: Frame }> = [];
  for (let mark = 0; from + mark <= to; mark += every) {
    const frame = [...frames].reverse().find((f) => f.at <= from + mark) ?? frames[0];
    if (frame) picked.push({ mark, frame });
  }
  return picked;
}

// The strip's labels (fonts-dejavu-core): ImageMagick's default face is not installed here.
const STRIP_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

/** Writes a strip of frames as one picture (ImageMagick's montage), each labelled with its time. */
export async function writeStrip(
  file: string,
  picked: Array<{ mark: number; frame: Frame }>,
  width: number,
  height: number,
  title: string,
) {
  const dir = `${file}.frames`;
  await mkdir(dir, { recursive: true });
  try {
    const names: string[] = [];
    for (const { mark, frame } of picked) {
      const name = path.join(dir, `${String(mark).padStart(5, "0")} ms.ppm`);
      await writeFile(
        name,
        Buffer.concat([Buffer.from(`P6\n${width} ${height}\n255\n`), frame.rgb]),
      );
      names.push(name);
    }
    execFileSync("montage", [
      ...["-title", title, "-label", "%t", "-pointsize", "10", "-font", STRIP_FONT],
      ...["-tile", "10x", "-geometry", "+2+2", "-background", "#777"],
      ...names,
      file,
    ]);
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}

/** The clip decoded at the film's size, frame by frame (for clipFrameShown). */
export function decodeClip(file: string, width: number, height: number): Buffer[] {
  const raw = execFileSync(
    "ffmpeg",
    [
      "-v",
      "error",
      "-i",
      file,
      "-vf",
      `scale=${width}:${height}:flags=area`,
      "-f",
      "rawvideo",
    ].concat(["-pix_fmt", "rgb24", "-"]),
    { maxBuffer: 1 << 30 },
  );
  const size = width * height * 3;
  const frames: Buffer[] = [];
  for (let i = 0; i + size <= raw.length; i += size) frames.push(raw.subarray(i, i + size));
  return frames;
}
