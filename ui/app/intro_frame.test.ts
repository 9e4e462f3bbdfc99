import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { reportIntroFrame } from "./intro_frame";
import { holdFrames, nextFrame } from "@/core/testing/frames";

beforeEach(() => {
  holdFrames();
  document.body.innerHTML = "";
});
afterEach(() => vi.unstubAllGlobals());

describe("the report of the intro's first frame", () => {
  it.each([
    { engine: "answers frame callbacks", callback: true, how: "frame callback" },
    { engine: "never answers them", callback: false, how: "frame drawn" },
  ])("reports the clip's first frame once, in an engine that $engine", ({ callback, how }) => {
    const lines: string[] = [];
    const video = document.createElement("video");
    let frameCallback: (() => void) | undefined;
    const cancelled: number[] = [];
    Object.assign(video, {
      requestVideoFrameCallback: (f: () => void) => ((frameCallback = f), 7),
      cancelVideoFrameCallback: (id: number) => cancelled.push(id),
    });
    reportIntroFrame(video, (text) => lines.push(text));
    video.dispatchEvent(new Event("loadeddata"));
    if (callback) frameCallback!();
    nextFrame();
    nextFrame();
    // A callback left waiting would keep the engine drawing frames: none is left once reported.
    expect(cancelled).toEqual(callback ? [] : [7]);
    expect(lines).toEqual([
      expect.stringMatching(new RegExp(`^tarnwick: intro first frame at \\d+ ms \\(${how}\\)$`)),
    ]);
  });

  it("stops waiting for a frame callback when the clip is let go before its first frame", () => {
    const video = document.createElement("video");
    const cancelled: number[] = [];
    Object.assign(video, {
      requestVideoFrameCallback: () => 3,
      cancelVideoFrameCallback: (id: number) => cancelled.push(id),
    });
    reportIntroFrame(video, () => {});
    video.dispatchEvent(new Event("emptied"));
    expect(cancelled).toEqual([3]);
  });
});
