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

/**
 * Where the filmed clip is in its own timeline: the index of the clip's frame nearest the filmed
 * one, or null while the filmed frame is still black (the clip opens on black, so its first frames
 * cannot be told apart from the layer under it).
 */
export function clipFrameShown(
  rgb: Buffer,
  clip: Buffer[],
  black = 1.5,
  unlike = 8,
): number | null {
  const level = rgb.reduce((a, x) => a + x, 0) / rgb.length;
  if (level < black) return null;
  let best = -1;
  let bestDiff = Infinity;
  clip.forEach((c, i) => {
    const d = difference(rgb, c);
    if (d < bestDiff) [best, bestDiff] = [i, d];
  });
  // Nothing of the clip on screen (the empty screen, the page under it): no frame is near.
  return bestDiff <= unlike ? best : null;
}

/**
 * The clip's start on screen as the film shows it: each filmed frame that shows a clip frame k
 * at time t says the clip started at t − k / fps; the median of the first `count` such frames.
 * Only the clip's opening `openingS` seconds are matched: its dark close looks like any dim
 * window (the layer fading out over the screen under it) and would date the start seconds early.
 */
export function clipStartOnScreen(
  film: Frame[],
  clip: Buffer[],
  clipFps: number,
  count = 5,
  openingS = 2,
) {
  const opening = clip.slice(0, Math.round(openingS * clipFps));
  const starts: number[] = [];
  for (const f of film) {
    const k = clipFrameShown(f.rgb, opening);
    if (k === null || k === 0) continue;
    starts.push(f.at - (k / clipFps) * 1000);
    if (starts.length === count) break;
  }
  if (starts.length === 0) return null;
  starts.sort((a, b) => a - b);
  return starts[Math.floor(starts.length / 2)];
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
