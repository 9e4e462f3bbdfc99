import { describe, expect, it } from "vitest";
import { compareVersions } from "./version";

describe("compareVersions", () => {
  it.each([
    ["1.2", "1.2.0", 0],
    ["1.10", "1.9", 1],
    ["1.2.3-beta", "1.2.3", 0],
    ["1.2.9", "1.2.10", -1],
    ["1.2.10", "1.2.10", 0],
    ["1.0.51", "1.1", -1],
    ["2", "1.99.99", 1],
    ["1.x", "1.0", 0],
    ["", "0.0.0", 0],
    ["1.-1", "1.0", -1],
    ["1.+2", "1.2", 0],
  ])("%j vs %j", (a, b, expected) => {
    expect(Math.sign(compareVersions(a, b))).toBe(expected);
    expect(Math.sign(compareVersions(b, a))).toBe(-expected || 0);
  });
});
