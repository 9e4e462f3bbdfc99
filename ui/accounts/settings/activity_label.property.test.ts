import * as fc from "fast-check";
import { describe, expect, it } from "vitest";
import { NAMED_ACTIVITY_CODES, activityLabel } from "./activity_label";

const translate = (key: string) => `«${key}»`;
const named = new Set<string>(NAMED_ACTIVITY_CODES);
const padding = fc.constantFrom("", " ", "\t", "  \n");

describe("activity labels under any code", () => {
  it("gives a named code its catalogue text, whatever whitespace surrounds it", async () => {
    await fc.assert(
      fc.property(
        fc.constantFrom(...NAMED_ACTIVITY_CODES),
        padding,
        padding,
        (code, before, after) => {
          expect(activityLabel(before + code + after, translate)).toBe(`«activity:events.${code}»`);
        },
      ),
    );
  });

  it("turns any other code into capitalised words separated by single spaces", async () => {
    const word = fc.string({
      unit: fc.constantFrom(..."abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"),
      minLength: 1,
      maxLength: 8,
    });
    const sep = fc.constantFrom("_", ".", "-", " ", "__", "_-.");
    const code = fc
      .tuple(fc.array(fc.tuple(word, sep), { maxLength: 5 }), word)
      .map(([pairs, last]) => pairs.map(([w, s]) => w + s).join("") + last)
      .filter((c) => !named.has(c.trim()));
    await fc.assert(
      fc.property(code, (c) => {
        const label = activityLabel(c, translate);
        expect(label).toMatch(/^[A-Z0-9][a-z0-9]*( [A-Z0-9][a-z0-9]*)*$/);
        expect(label.replaceAll(" ", "").toLowerCase()).toBe(
          c.replace(/[_.\-\s]/g, "").toLowerCase(),
        );
      }),
    );
  });

  it("falls back for empty, blank or separator-only codes, and never answers an empty label", async () => {
    await fc.assert(
      fc.property(fc.string({ unit: fc.constantFrom(" ", "_", ".", "-", "\t", "\n") }), (c) => {
        expect(activityLabel(c, translate)).toBe("«activity:fallback»");
      }),
    );
    expect(activityLabel(null, translate)).toBe("«activity:fallback»");
    expect(activityLabel(undefined, translate)).toBe("«activity:fallback»");
    await fc.assert(
      fc.property(fc.string(), (c) => {
        expect(activityLabel(c, translate)).not.toBe("");
      }),
    );
  });
});
