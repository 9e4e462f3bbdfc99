import { describe, expect, it } from "vitest";
import { arrowFrom, backspaceInBox, boxesOf, pasteInto, typeInBox } from "./code_input";

describe("typing into a box", () => {
  it.each([
    // value, box, box text after the keystroke, value after, focus after
    ["", 0, "4", "4", 1],
    ["12", 2, "3", "123", 3],
    ["12", 5, "9", "129", null], // the last box keeps the focus; the digit fills the first gap
    ["12", 4, "7", "127", 5], // lands in the first empty position, focus goes on from the box
    ["123", 1, "29", "193", 2], // new digit typed after the old one replaces it
    ["123", 1, "92", "193", 2], // ... and before it too
    ["123", 1, "22", "123", 2],
    ["12", 2, "a", "12", null], // non-digits are dropped
    ["123", 1, "", "13", null], // an emptied box closes the gap
  ])("%j: box %i gets %j → %j", (value, box, text, after, focus) => {
    expect(typeInBox(value, box, text)).toEqual({ value: after, focus });
  });
});

describe("backspace", () => {
  it.each([
    ["123", 1, { value: "13", focus: 1 }], // filled box: cleared in place
    ["12", 2, { value: "1", focus: 1 }], // empty box: clears the one before and moves there
    ["123456", 5, { value: "12345", focus: 5 }],
    ["", 0, null], // empty first box: nothing to do
  ])("%j in box %i", (value, box, edit) => {
    expect(backspaceInBox(value, box)).toEqual(edit);
  });
});

describe("arrows", () => {
  it.each([
    [0, "ArrowLeft", 0],
    [0, "ArrowRight", 1],
    [3, "ArrowLeft", 2],
    [5, "ArrowRight", 5],
  ] as const)("from %i with %s", (from, key, to) => {
    expect(arrowFrom(from, key)).toBe(to);
  });
});

describe("paste", () => {
  it.each([
    ["", "12-34 56", "123456", 5],
    ["999", "4 2", "42", 2],
    ["", "1234567890", "123456", 5],
    ["12", "code: 7", "7", 1],
  ])("into %j: %j", (value, pasted, after, focus) => {
    const edit = pasteInto(value, pasted);
    expect(edit).toEqual({ value: after, focus });
    expect(boxesOf(edit.value).join(",")).toBe(
      [...after.padEnd(6, " ")].map((c) => c.trim()).join(","),
    );
  });

  it("ignores text without digits", () => {
    expect(pasteInto("12", "abc")).toEqual({ value: "12", focus: null });
  });
});
