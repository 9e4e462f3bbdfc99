import * as fc from "fast-check";
import { describe, expect, it } from "vitest";
import { buildLaunchArguments, splitArguments } from "./launch_arguments";

const plain = fc.string({ minLength: 1, maxLength: 12 }).filter((s) => !/[\s"']/.test(s));
const anyText = fc.string({ minLength: 1, maxLength: 12 });
const whitespace = fc.constantFrom(" ", "  ", "\t", "\n", " \t ");

describe("argument splitting under any input", () => {
  it("gives back plain words joined by any run of whitespace", async () => {
    await fc.assert(
      fc.property(
        fc.array(plain, { maxLength: 10 }),
        whitespace,
        whitespace,
        (words, gap, edge) => {
          expect(splitArguments(edge + words.join(gap) + edge)).toEqual(words);
        },
      ),
    );
  });

  it("keeps a quoted argument whole, whatever whitespace or other quote it holds", async () => {
    await fc.assert(
      fc.property(
        fc.array(fc.tuple(anyText, fc.constantFrom('"', "'")), { maxLength: 8 }),
        (parts) => {
          const args = parts
            .map(([text, quote]) => [text.replaceAll(quote, ""), quote] as const)
            .filter(([t]) => t !== "");
          const line = args.map(([text, quote]) => quote + text + quote).join(" ");
          expect(splitArguments(line)).toEqual(args.map(([text]) => text));
        },
      ),
    );
  });

  it("never throws, never yields an empty or longer-than-input argument, and is stable on its own output", async () => {
    await fc.assert(
      fc.property(fc.string({ maxLength: 200 }), (text) => {
        const args = splitArguments(text);
        for (const arg of args) {
          expect(arg).not.toBe("");
          expect(arg.length).toBeLessThanOrEqual(text.length);
        }
        expect(args.join("").length).toBeLessThanOrEqual(text.length);
        const simple = args.filter((a) => !/[\s"']/.test(a));
        expect(splitArguments(simple.join(" "))).toEqual(simple);
      }),
    );
  });

  it("puts any host and port into one connect argument", async () => {
    const host = fc.oneof(fc.ipV4(), fc.domain());
    await fc.assert(
      fc.property(host, fc.integer({ min: 1, max: 65535 }), fc.string(), (h, port, token) => {
        expect(buildLaunchArguments({ host: h, port, token })).toEqual([
          "+connect",
          `${h}:${port}`,
        ]);
      }),
    );
  });
});
