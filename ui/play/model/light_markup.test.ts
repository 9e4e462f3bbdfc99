import { describe, expect, it } from "vitest";
import { parseInline, parseLightMarkup } from "./light_markup";

describe("parseLightMarkup", () => {
  it.each([
    [
      "dash item, star item, empty line, plain line",
      "- first\n* second\n\nplain",
      [
        { kind: "list", items: ["first", "second"] },
        { kind: "gap" },
        { kind: "paragraph", text: "plain" },
      ],
    ],
    ["hash without space is a paragraph", "#word", [{ kind: "paragraph", text: "#word" }]],
    ["indented medium heading", "   ## Title", [{ kind: "heading", level: 2, text: "Title" }]],
    [
      "heading levels",
      "# a\n## b\n### c\n#### d",
      [
        { kind: "heading", level: 1, text: "a" },
        { kind: "heading", level: 2, text: "b" },
        { kind: "heading", level: 3, text: "c" },
        { kind: "paragraph", text: "#### d" },
      ],
    ],
    ["quote", "> careful", [{ kind: "quote", text: "careful" }]],
    [
      "bare markers are paragraphs",
      "-\n- \n-x",
      [
        { kind: "paragraph", text: "-" },
        { kind: "paragraph", text: "-" },
        { kind: "paragraph", text: "-x" },
      ],
    ],
    [
      "a non-item line closes the list and a later item opens a new one",
      "- a\ntext\n- b",
      [
        { kind: "list", items: ["a"] },
        { kind: "paragraph", text: "text" },
        { kind: "list", items: ["b"] },
      ],
    ],
    ["CR LF line ends", "- a\r\n- b\r\n", [{ kind: "list", items: ["a", "b"] }, { kind: "gap" }]],
    ["absent content", undefined, [{ kind: "gap" }]],
  ])("%s", (_name, content, expected) => {
    expect(parseLightMarkup(content)).toEqual(expected);
  });
});

describe("parseInline", () => {
  it.each([
    ["plain", [{ kind: "text", text: "plain" }]],
    [
      "a **bold** and `code` end",
      [
        { kind: "text", text: "a " },
        { kind: "bold", text: "bold" },
        { kind: "text", text: " and " },
        { kind: "code", text: "code" },
        { kind: "text", text: " end" },
      ],
    ],
    ["**unclosed bold", [{ kind: "text", text: "**unclosed bold" }]],
    ["****", [{ kind: "text", text: "****" }]],
    ["**`x`**", [{ kind: "bold", text: "`x`" }]],
    ["`**x**`", [{ kind: "code", text: "**x**" }]],
  ])("%j", (text, expected) => {
    expect(parseInline(text)).toEqual(expected);
  });
});
