import { describe, expect, it } from "vitest";
import { resolveCardLayout, textColumnLeft } from "./card_layout";

describe("Card layout", () => {
  it("takes each valid override field by field; zero sizes mean the default", () => {
    const layout = resolveCardLayout("community", {
      width: 340,
      height: 0,
      imageWidth: 0,
      imageOffsetY: -12,
      order: 0,
      textWidth: "x",
    });
    expect(layout).toMatchObject({
      width: 340,
      height: 122,
      imageWidth: 230,
      imageOffsetY: -12,
      order: 0,
      textWidth: 0,
    });
    expect(resolveCardLayout("recruitment", null).order).toBe(2);
  });

  it.each([
    [{}, Math.min(230 * 0.63, 300 * 0.52) - 10],
    [{ imageWidth: 100 }, 63 - 10],
    [{ textOffsetX: 7 }, 144.9 - 10 + 7],
    [{ imageWidth: 400, width: 200 }, 104 - 10],
  ])("text column for %j", (overrides, expected) => {
    expect(textColumnLeft(resolveCardLayout("patch", overrides))).toBeCloseTo(expected);
  });
});
