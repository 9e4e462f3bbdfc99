import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { closeEntryIntro, openEntryIntro } from "../testing/entry_page";
import { introClip, introFirstPicture, introLayer } from "./intro_clip";
import { holdFrames, nextFrame } from "../testing/frames";

const settled = (promise: Promise<void>) => {
  let done = false;
  void promise.then(() => (done = true));
  return async () => (await Promise.resolve(), await Promise.resolve(), done);
};
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  holdFrames();
});
afterEach(() => {
  closeEntryIntro();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("the entry page's intro script", () => {
  it("plays the clip of the page's markup as the page is parsed, and fades it in once it plays", async () => {
    const play = vi
      .spyOn(HTMLMediaElement.prototype, "play")
      .mockImplementation(() => new Promise<void>(() => {}));
    openEntryIntro();
    expect(play).toHaveBeenCalledTimes(1);
    expect(introClip()!.src).toMatch(/tarnwick-intro\.mp4$/);
    expect(introClip()).not.toHaveAttribute("data-playing");
    introClip()!.dispatchEvent(new Event("playing"));
    expect(introClip()).toHaveAttribute("data-playing");
    await flush();
    expect(introLayer()).not.toHaveAttribute("data-failed");
  });

  it("marks the layer and reports an error when the clip cannot play", async () => {
    vi.spyOn(HTMLMediaElement.prototype, "play").mockImplementation(() =>
      Promise.reject(new DOMException("no decoder", "NotSupportedError")),
    );
    vi.spyOn(console, "error").mockImplementation(() => {});
    const errors = vi.fn();
    openEntryIntro();
    introClip()!.addEventListener("error", errors);
    await flush();
    expect(introLayer()).toHaveAttribute("data-failed");
    expect(errors).toHaveBeenCalledTimes(1);
    await introFirstPicture();
  });

  it("leaves the clip unstarted when the system asks for less motion", async () => {
    const play = vi.spyOn(HTMLMediaElement.prototype, "play");
    vi.stubGlobal("matchMedia", (query: string) => ({
      matches: query === "(prefers-reduced-motion: reduce)",
    }));
    openEntryIntro();
    expect(play).not.toHaveBeenCalled();
    expect(introClip()!.getAttribute("src")).toBeNull();
    expect(introLayer()).toHaveAttribute("data-skipped");
    // The interface's modules do not wait for a picture that will never come.
    await introFirstPicture();
  });
});

describe("the wait for the clip's first picture", () => {
  beforeEach(() => {
    vi.spyOn(HTMLMediaElement.prototype, "play").mockImplementation(() => Promise.resolve());
    openEntryIntro();
  });

  it("resolves once the frame holding the clip's first picture has been drawn", async () => {
    const done = settled(introFirstPicture());
    expect(await done()).toBe(false);
    introClip()!.dispatchEvent(new Event("loadeddata"));
    nextFrame();
    expect(await done()).toBe(false);
    nextFrame();
    expect(await done()).toBe(true);
  });

  it("resolves when the clip fails after the wait began", async () => {
    const done = settled(introFirstPicture());
    expect(await done()).toBe(false);
    introClip()!.dispatchEvent(new Event("error"));
    expect(await done()).toBe(true);
  });
});
