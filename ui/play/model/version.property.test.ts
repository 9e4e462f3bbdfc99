import * as fc from "fast-check";
import { describe, expect, it } from "vitest";
import { compareVersions } from "./version";

const parts = fc.array(fc.nat({ max: 9999 }), { minLength: 1, maxLength: 5 });
const version = parts.map((p) => p.join("."));
const sign = (n: number) => (n > 0 ? 1 : n < 0 ? -1 : 0);

// The reference order: numeric parts left to right, missing parts counting as 0.
function reference(a: number[], b: number[]): number {
  for (let i = 0; i < Math.max(a.length, b.length); i += 1) {
    const d = (a[i] ?? 0) - (b[i] ?? 0);
    if (d !== 0) return Math.sign(d);
  }
  return 0;
}

describe("version comparison under any input", () => {
  it("orders numeric versions part by part", async () => {
    await fc.assert(
      fc.property(parts, parts, (a, b) => {
        expect(sign(compareVersions(a.join("."), b.join(".")))).toBe(reference(a, b));
      }),
    );
  });

  it("is reflexive, antisymmetric and transitive on any text", async () => {
    const text = fc.oneof(
      version,
      fc.string({ maxLength: 20 }),
      version.map((v) => `${v}-beta.2`),
    );
    await fc.assert(
      fc.property(text, text, text, (a, b, c) => {
        expect(compareVersions(a, a)).toBe(0);
        expect(sign(compareVersions(a, b)) + sign(compareVersions(b, a))).toBe(0);
        if (compareVersions(a, b) <= 0 && compareVersions(b, c) <= 0)
          expect(compareVersions(a, c)).toBeLessThanOrEqual(0);
      }),
    );
  });

  it("ignores trailing zero parts and suffixes after a part's number", async () => {
    await fc.assert(
      fc.property(
        version,
        fc.integer({ min: 1, max: 3 }),
        fc.constantFrom("-beta", "-rc1", "+build", "b"),
        (v, zeros, suffix) => {
          expect(compareVersions(v, v + ".0".repeat(zeros))).toBe(0);
          expect(compareVersions(v, v + suffix)).toBe(0);
        },
      ),
    );
  });

  it("answers only -1, 0 or 1", async () => {
    await fc.assert(
      fc.property(fc.string(), fc.string(), (a, b) => {
        expect([-1, 0, 1]).toContain(compareVersions(a, b));
      }),
    );
  });
});
