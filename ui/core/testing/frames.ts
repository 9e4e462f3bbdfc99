import { vi } from "vitest";

let frames: FrameRequestCallback[] = [];

/** From now on frame callbacks wait until the test says a frame has passed (`nextFrame`). */
export function holdFrames() {
  frames = [];
  vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => frames.push(callback));
}

/** One frame passes: the callbacks asked for until now run, those they ask for wait. */
export function nextFrame() {
  const due = frames;
  frames = [];
  for (const callback of due) callback(performance.now());
}
