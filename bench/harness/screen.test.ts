import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { clipStartOnScreen, firstChange, stripFrames, type Frame } from "./screen.ts";

const solid = (level: number, pixels = 16) => Buffer.alloc(pixels * 3, level);
const at = (ms: number, level: number): Frame => ({ at: ms, rgb: solid(level) });

describe("reading a film of the screen", () => {
  it("finds the first frame after the spawn that differs from the screen before it", () => {
    const grey = solid(127);
    const frames = [at(0, 10), at(10, 127), at(20, 127), at(30, 125), at(40, 0), at(50, 0)];
    // A change before the spawn (another window going) does not count; a slight one is noise.
    assert.equal(firstChange(frames, grey, 5)?.at, 40);
    assert.equal(firstChange([at(10, 127)], grey, 0), null);
  });

  describe("dating the clip's start on a film of the screen", () => {
    const [width, height] = [10, 8];
    const fps = 30;
    // The clip's opening: black, brightening for 1.5 s onto a steady level, then a dark close.
    const clipLevel = (k: number) => (k < 45 ? (k / 45) * 60 : k < 120 ? 60 : 10);
    const frame = (level: number, bar = 0) => {
      const rgb = Buffer.alloc(width * height * 3, Math.round(level));
      // A bright bar across the top rows, as a browser's info bar draws.
      if (bar) rgb.fill(bar, 0, width * 2 * 3);
      return rgb;
    };
    const clip = Array.from({ length: 138 }, (_, k) => frame(clipLevel(k)));
    /** A film every 40 ms of a screen showing the clip from `began`, its levels seen through `gain`. */
    const filmOf = (began: number, gain: number, bar = 0): Frame[] => {
      const frames: Frame[] = [
        { at: 0, rgb: frame(127) },
        { at: 40, rgb: frame(127) },
      ];
      for (let t = 80; t <= began + 4600; t += 40) {
        const k = Math.floor(((t - began) / 1000) * fps);
        frames.push({ at: t, rgb: frame(k < 0 ? 0 : clipLevel(k) * gain, bar) });
      }
      return frames;
    };

    for (const [name, began, gain, bar] of [
      ["as decoded", 900, 1, 0],
      ["through a narrower colour range", 1230, 0.8, 0],
      ["through a wider one, under a bright bar", 680, 1.3, 220],
    ] as const)
      it(`dates it ${name} within a film frame`, () => {
        const start = clipStartOnScreen(filmOf(began, gain, bar), clip, fps, width, height)!;
        assert.ok(Math.abs(start - began) <= 40, `began at ${start}, not ${began}`);
      });

    it("says nothing when the clip never shows", () => {
      const dark = filmOf(900, 0);
      assert.equal(clipStartOnScreen(dark, clip, fps, width, height), null);
      const grey = [0, 40, 80].map((at) => ({ at, rgb: frame(127) }));
      assert.equal(clipStartOnScreen(grey, clip, fps, width, height), null);
    });
  });

  it("picks one frame every 100 ms from the spawn to the end, the latest shown at each mark", () => {
    const frames = [at(990, 1), at(1030, 2), at(1090, 3), at(1130, 4), at(1210, 5)];
    const picked = stripFrames(frames, 1000, 1200);
    assert.deepEqual(
      picked.map((p) => [p.mark, p.frame.rgb[0]]),
      [
        [0, 1],
        [100, 3],
        [200, 4],
      ],
    );
  });
});
