import * as fc from "fast-check";
import { cleanup, render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { parseInline, parseLightMarkup } from "../model/light_markup";
import { LightMarkup } from "./LightMarkup";

const ALLOWED_TAGS = new Set([
  "DIV",
  "P",
  "H3",
  "H4",
  "H5",
  "UL",
  "LI",
  "BLOCKQUOTE",
  "STRONG",
  "CODE",
]);
const ALLOWED_ATTRIBUTES = new Set(["class", "aria-hidden"]);

// Text rich in the markup's own markers and in what a hostile author would try.
const hostile = fc.string({
  unit: fc.constantFrom(
    "#",
    "# ",
    "## ",
    "### ",
    "> ",
    "- ",
    "* ",
    "**",
    "`",
    "\n",
    "\r\n",
    " ",
    "a",
    "é",
    "<script>alert(1)</script>",
    "<img src=x onerror=alert(1)>",
    "&amp;",
    "javascript:",
    "\u0000",
    "<b>",
  ),
  maxLength: 40,
});

// Markers put back around each segment.
function unparse(text: string): string {
  return parseInline(text)
    .map((s) =>
      s.kind === "bold" ? `**${s.text}**` : s.kind === "code" ? `\`${s.text}\`` : s.text,
    )
    .join("");
}

describe("light markup under any content", () => {
  it("renders only its own elements and attributes, and every text as text", async () => {
    await fc.assert(
      fc.property(hostile, (content) => {
        const { container } = render(<LightMarkup content={content} />);
        try {
          for (const element of container.querySelectorAll("*")) {
            expect(ALLOWED_TAGS.has(element.tagName)).toBe(true);
            for (const attribute of element.getAttributeNames())
              expect(ALLOWED_ATTRIBUTES.has(attribute)).toBe(true);
          }
          // What the author typed between markers shows up literally.
          const shown = container.textContent ?? "";
          for (const fragment of ["<script>alert(1)</script>", "<img src=x onerror=alert(1)>"])
            if (content.includes(fragment) && !content.includes("`"))
              expect(shown).toContain(fragment);
        } finally {
          cleanup();
        }
      }),
      { numRuns: 150 },
    );
  });

  it("splits inline text into segments that rebuild it exactly", async () => {
    await fc.assert(
      fc.property(hostile, (text) => {
        expect(unparse(text)).toBe(text);
      }),
    );
    await fc.assert(
      fc.property(hostile, (text) => {
        for (const s of parseInline(text)) {
          expect(s.text).not.toBe("");
          if (s.kind !== "text") expect(s.text).not.toMatch(s.kind === "bold" ? /\*/ : /`/);
        }
      }),
    );
  });

  it("gives every line one block, in order, and never more blocks than lines", async () => {
    await fc.assert(
      fc.property(hostile, (content) => {
        const lines = content.split(/\r?\n/);
        const blocks = parseLightMarkup(content);
        expect(blocks.length).toBeLessThanOrEqual(lines.length);
        const texts = blocks.flatMap((b) =>
          b.kind === "gap" ? [""] : b.kind === "list" ? b.items : [b.text],
        );
        // Each block's text comes from its own line, in the same order.
        let line = 0;
        for (const text of texts) {
          while (line < lines.length && !lines[line]!.includes(text)) line += 1;
          expect(line).toBeLessThan(lines.length);
          line += 1;
        }
      }),
    );
  });
});
