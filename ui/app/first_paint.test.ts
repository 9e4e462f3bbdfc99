import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { reportFirstScreen } from "./first_paint";

// Frame callbacks run when the test says a frame has passed.
let frames: FrameRequestCallback[] = [];
const nextFrame = () => {
  const due = frames;
  frames = [];
  for (const callback of due) callback(performance.now());
};
const flushMutations = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  frames = [];
  vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => frames.push(callback));
  document.body.innerHTML = "";
});
afterEach(() => vi.unstubAllGlobals());

describe("reportFirstScreen", () => {
  it("reports the sign-in form, then the hub, each once and only after the frame holding it", async () => {
    const lines: string[] = [];
    const markStarted = vi.fn();
    reportFirstScreen(document, (text) => lines.push(text), markStarted);
    document.body.innerHTML = '<form><input type="password"></form>';
    await flushMutations();
    nextFrame();
    expect(lines).toEqual([]);
    expect(markStarted).not.toHaveBeenCalled();
    nextFrame();
    expect(lines).toHaveLength(1);
    // The first screen painted marks this version as one that starts.
    expect(markStarted).toHaveBeenCalledTimes(1);
    expect(lines[0]).toMatch(/^tarnwick: first screen painted: sign-in at \d+ ms$/);

    // Later changes to the same screen say nothing more.
    document.body.appendChild(document.createElement("p"));
    await flushMutations();
    nextFrame();
    nextFrame();
    expect(lines).toHaveLength(1);

    document.body.innerHTML = '<div data-testid="hub"></div>';
    await flushMutations();
    nextFrame();
    nextFrame();
    expect(lines.slice(1).map((l) => l.replace(/\d+ ms/, "N ms"))).toEqual([
      "tarnwick: first screen painted: hub at N ms",
    ]);

    // The hub ends the watch: a later sign-in form (after signing out) is not reported.
    document.body.innerHTML = '<form><input type="password"></form>';
    await flushMutations();
    nextFrame();
    nextFrame();
    expect(lines).toHaveLength(2);
    expect(markStarted).toHaveBeenCalledTimes(1);
  });

  it("reports a screen already on the page without waiting for a change", () => {
    const lines: string[] = [];
    document.body.innerHTML = '<div data-testid="hub"></div>';
    reportFirstScreen(document, (text) => lines.push(text));
    nextFrame();
    nextFrame();
    expect(lines).toHaveLength(1);
    expect(lines[0]).toContain("painted: hub");
  });
});
