import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { closeEntryIntro, openEntryIntro } from "@/core/testing/entry_page";
import { introClip } from "@/core/frame/intro_clip";
import { INTRO_HEAD_START_MS, introHeadStart } from "./start_intro";
import { holdFrames, nextFrame } from "@/core/testing/frames";

const settled = (promise: Promise<void>) => {
  let done = false;
  void promise.then(() => (done = true));
  return async () => {
    for (let tick = 0; tick < 10; tick++) await Promise.resolve();
    return done;
  };
};

beforeEach(() => {
  vi.useFakeTimers();
  holdFrames();
  // A clip that starts and, unless the test says so, never shows a picture.
  vi.spyOn(HTMLMediaElement.prototype, "play").mockImplementation(() => Promise.resolve());
  openEntryIntro();
});
afterEach(() => {
  closeEntryIntro();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("the interface's head start for the intro", () => {
  it("lets the interface start once the clip's first picture is on screen, and reports it", async () => {
    const lines: string[] = [];
    vi.spyOn(console, "info").mockImplementation((text: string) => void lines.push(text));
    const done = settled(introHeadStart());
    introClip()!.dispatchEvent(new Event("loadeddata"));
    nextFrame();
    expect(await done()).toBe(false);
    nextFrame();
    expect(await done()).toBe(true);
    expect(lines).toEqual([expect.stringMatching(/^tarnwick: intro first frame at \d+ ms/)]);
  });

  it("lets the interface start anyway when the clip never shows a picture", async () => {
    const done = settled(introHeadStart());
    vi.advanceTimersByTime(INTRO_HEAD_START_MS - 1);
    expect(await done()).toBe(false);
    vi.advanceTimersByTime(1);
    expect(await done()).toBe(true);
  });
});
