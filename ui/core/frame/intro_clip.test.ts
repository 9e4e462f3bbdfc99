import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import indexHtml from "../../index.html?raw";
import { introClip, introLayer, startIntroClip } from "./intro_clip";

let frames: FrameRequestCallback[] = [];
const nextFrame = () => {
  const due = frames;
  frames = [];
  for (const callback of due) callback(performance.now());
};
const settled = (promise: Promise<void>) => {
  let done = false;
  void promise.then(() => (done = true));
  return async () => (await Promise.resolve(), await Promise.resolve(), done);
};

beforeEach(() => {
  frames = [];
  vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => frames.push(callback));
  const page = new DOMParser().parseFromString(indexHtml, "text/html");
  document.body.append(document.adoptNode(page.getElementById("intro")!));
});
afterEach(() => {
  introLayer()?.remove();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("the intro's head start", () => {
  it("resolves once the frame holding the clip's first picture has been drawn", async () => {
    vi.spyOn(HTMLMediaElement.prototype, "play").mockImplementation(() => Promise.resolve());
    const done = settled(startIntroClip(document, "clip.mp4"));
    expect(await done()).toBe(false);
    introClip()!.dispatchEvent(new Event("loadeddata"));
    nextFrame();
    expect(await done()).toBe(false);
    nextFrame();
    expect(await done()).toBe(true);
  });

  it("resolves at once when the clip cannot play, and marks the layer", async () => {
    vi.spyOn(HTMLMediaElement.prototype, "play").mockImplementation(() =>
      Promise.reject(new DOMException("no decoder", "NotSupportedError")),
    );
    vi.spyOn(console, "error").mockImplementation(() => {});
    await startIntroClip(document, "clip.mp4");
    expect(introLayer()).toHaveAttribute("data-failed");
  });
});
