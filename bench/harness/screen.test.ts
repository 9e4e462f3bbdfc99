import assert from "node:assert/strict";
import { describe, it } from "node:test";
import {
  clipFrameShown,
  clipStartOnScreen,
  firstChange,
  stripFrames,
  type Frame,
} from "./screen.ts";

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

  it("places the filmed clip in its own timeline, its black opening left out", () => {
    // A clip that brightens by 10 each frame from black.
    const clip = Array.from({ length: 10 }, (_, k) => solid(k * 10));
    assert.equal(clipFrameShown(solid(0), clip), null);
    assert.equal(clipFrameShown(solid(41), clip), 4);
    // The grey screen before the window, far from every frame of the clip, is not the clip.
    assert.equal(clipFrameShown(solid(127), clip), null);
    // Filmed every 40 ms, a clip of 30 frames a second that began at 1000 ms.
    const film = [at(900, 127), at(960, 0), at(1000, 0), at(1040, 0)];
    for (let t = 1080; t <= 1300; t += 40)
      film.push(at(t, Math.floor(((t - 1000) / 1000) * 30) * 10));
    const start = clipStartOnScreen(film, clip, 30)!;
    assert.ok(Math.abs(start - 1000) <= 34, `began at ${start}`);
  });

  it("matches only the clip's opening, not its dark close, which any dim window resembles", () => {
    // Three seconds that brighten from black, then fade back to it over the last ten frames.
    const clip = Array.from({ length: 90 }, (_, k) => solid(k < 80 ? 40 + k : (90 - k) * 12));
    // A dim window before the clip, like its close; then the clip from 1000 ms.
    const film = [at(460, 24), at(500, 24), at(540, 24)];
    for (let t = 1040; t <= 1400; t += 40)
      film.push(at(t, 40 + Math.floor(((t - 1000) / 1000) * 30)));
    const start = clipStartOnScreen(film, clip, 30)!;
    assert.ok(Math.abs(start - 1000) <= 34, `began at ${start}`);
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
