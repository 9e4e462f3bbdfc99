import * as fc from "fast-check";
import { describe, expect, it } from "vitest";
import { parseBlock, splitBlocks } from "./event_stream";

// A block's own text never holds an empty line; the separator is one, in either line-end style.
const blockText = fc
  .string({ unit: fc.constantFrom("a", "b", ":", " ", "{", "}", '"', "é", "\n") })
  .map((text) =>
    text
      .replace(/\n(?=\r?\n)/g, "\nx")
      .replace(/^\n/, "x")
      .replace(/\n$/, "x"),
  )
  .filter((text) => !/\r?\n\r?\n/.test(text));
const separator = fc.constantFrom("\n\n", "\r\n\r\n", "\n\r\n", "\r\n\n");

// Feeds the text to the reader's own loop in the given pieces and collects the blocks.
function readInPieces(text: string, cuts: number[]): string[] {
  const blocks: string[] = [];
  let buffer = "";
  let at = 0;
  for (const cut of [
    ...cuts.map((c) => c % (text.length + 1)).sort((a, b) => a - b),
    text.length,
  ]) {
    buffer += text.slice(at, Math.max(at, cut));
    at = Math.max(at, cut);
    const { blocks: complete, rest } = splitBlocks(buffer);
    blocks.push(...complete);
    buffer = rest;
  }
  return blocks;
}

describe("event-stream blocks under any input", () => {
  it("cuts exactly the separated blocks and keeps the unfinished rest", async () => {
    await fc.assert(
      fc.property(
        fc.array(fc.tuple(blockText, separator), { maxLength: 8 }),
        blockText,
        (parts, rest) => {
          const text = parts.map(([block, sep]) => block + sep).join("") + rest;
          const split = splitBlocks(text);
          expect(split.blocks).toEqual(parts.map(([block]) => block));
          expect(split.rest).toBe(rest);
        },
      ),
    );
  });

  it("gives the same blocks however the network cuts the bytes", async () => {
    await fc.assert(
      fc.property(
        fc.string({ unit: fc.constantFrom("a", "\n", "\r", ":", "d"), maxLength: 200 }),
        fc.array(fc.nat(), { maxLength: 20 }),
        (text, cuts) => {
          // A "\r\n" cut between "\r" and "\n" is still one line end once the rest arrives.
          expect(readInPieces(text, cuts)).toEqual(splitBlocks(text).blocks);
        },
      ),
    );
  });

  it("decodes any JSON payload under any event name, and never throws", async () => {
    const name = fc
      .string({ minLength: 1, maxLength: 20 })
      .map((n) => n.replace(/[\r\n]/g, "").trim())
      .filter((n) => n !== "");
    await fc.assert(
      fc.property(name, fc.jsonValue(), fc.boolean(), (event, value, crlf) => {
        const end = crlf ? "\r\n" : "\n";
        const parsed = parseBlock(
          `id: 7${end}event: ${event}${end}data: ${JSON.stringify(value)}${end}`,
        );
        expect(parsed).toEqual({ event, data: JSON.parse(JSON.stringify(value)) });
      }),
    );
    await fc.assert(
      fc.property(fc.string({ maxLength: 300 }), (block) => {
        const parsed = parseBlock(block);
        if (parsed === null)
          expect(block.split("\n").some((line) => line.startsWith("data:"))).toBe(false);
        else expect(typeof parsed.event).toBe("string");
      }),
    );
  });

  it("joins several data lines with line breaks, and keeps non-JSON data as text", async () => {
    const line = fc.string({ maxLength: 30 }).map((l) => l.replace(/[\r\n]/g, "").trim());
    await fc.assert(
      fc.property(fc.array(line, { minLength: 2, maxLength: 5 }), (lines) => {
        const text = lines.join("\n");
        const parsed = parseBlock(lines.map((l) => `data: ${l}`).join("\n"));
        let expected: unknown = text;
        try {
          expected = JSON.parse(text);
        } catch {
          // Stays text.
        }
        expect(parsed).toEqual({ event: "message", data: expected });
      }),
    );
  });
});
