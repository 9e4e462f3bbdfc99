import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { reportFirstScreen } from "./first_paint";
import { holdFrames, nextFrame } from "@/core/testing/frames";

const flushMutations = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  holdFrames();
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

describe("the intro's reports", () => {
  const hub = (name: string, balance: string, project: string) =>
    `<div data-testid="hub"><span data-testid="player-name">${name}</span>` +
    `<p data-testid="balance">${balance}</p><div data-testid="hub-hero"><h1>${project}</h1></div></div>`;

  it("says what was painted under the intro when it goes, not what arrived with its removal", async () => {
    const lines: string[] = [];
    document.body.innerHTML = '<div id="intro"></div><div id="root"></div>';
    const root = document.getElementById("root")!;
    reportFirstScreen(document, (text) => lines.push(text));
    root.innerHTML = hub("Aline", "0", "MORVANE RP");
    await flushMutations();
    nextFrame();
    nextFrame();
    // The data arrives, but the intro goes before a frame has shown it.
    root.innerHTML = hub("Aline", "1 250", "TARNWICK RP");
    await flushMutations();
    document.getElementById("intro")!.remove();
    await flushMutations();
    nextFrame();
    nextFrame();
    const removed = lines.find((l) => l.includes("intro removed"));
    expect(removed).toMatch(
      /^tarnwick: intro removed at \d+ ms over \{"screen":"hub","name":"Aline","balance":"0","project":"MORVANE RP"\} painted at \d+$/,
    );
  });

  it("says the intro went over nothing when no screen was painted under it", async () => {
    const lines: string[] = [];
    document.body.innerHTML = '<div id="intro"></div><div id="root"></div>';
    reportFirstScreen(document, (text) => lines.push(text));
    document.getElementById("intro")!.remove();
    await flushMutations();
    expect(lines).toEqual([
      expect.stringMatching(/intro removed at \d+ ms over \{"screen":"none"\} painted at never$/),
    ]);
  });
});
