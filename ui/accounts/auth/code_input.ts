// Rules of the six-box code entry. The value is the boxes' digits in order with empty boxes
// skipped, so it never has gaps; the boxes are always redrawn from the value.

export const CODE_LENGTH = 6;

export interface CodeEdit {
  value: string;
  /** Box that should hold the focus afterwards, or null to leave it where it is. */
  focus: number | null;
}

const digitsOf = (text: string): string => text.replace(/\D+/g, "");

export const boxesOf = (value: string): string[] =>
  Array.from({ length: CODE_LENGTH }, (_, i) => value[i] ?? "");

function rebuild(boxes: string[]): string {
  return boxes.join("").slice(0, CODE_LENGTH);
}

/**
 * A box's text changed to `text` (a box accepts two characters so that a new digit can replace
 * the one it holds). The box keeps the last digit the user typed.
 */
export function typeInBox(value: string, index: number, text: string): CodeEdit {
  const boxes = boxesOf(value);
  const previous = boxes[index];
  let typed = digitsOf(text);
  // The box's own old digit is still in the text; what remains is what was typed.
  if (previous && typed.length > 1) {
    const at = typed.indexOf(previous);
    if (at >= 0) typed = typed.slice(0, at) + typed.slice(at + 1);
  }
  const digit = typed.slice(-1);
  boxes[index] = digit;
  const next = rebuild(boxes);
  const focus = digit && index < CODE_LENGTH - 1 ? index + 1 : null;
  return { value: next, focus };
}

/** Backspace pressed in a box. Returns null when the key should keep its default behaviour. */
export function backspaceInBox(value: string, index: number): CodeEdit | null {
  const boxes = boxesOf(value);
  if (boxes[index]) {
    boxes[index] = "";
    return { value: rebuild(boxes), focus: index };
  }
  if (index > 0) {
    boxes[index - 1] = "";
    return { value: rebuild(boxes), focus: index - 1 };
  }
  return null;
}

/** Arrow keys: the box that takes the focus, kept within the six. */
export function arrowFrom(index: number, key: "ArrowLeft" | "ArrowRight"): number {
  const target = key === "ArrowLeft" ? index - 1 : index + 1;
  return Math.min(CODE_LENGTH - 1, Math.max(0, target));
}

/** Pasted text replaces the whole value when it holds at least one digit. */
export function pasteInto(value: string, pasted: string): CodeEdit {
  const digits = digitsOf(pasted).slice(0, CODE_LENGTH);
  if (!digits) return { value, focus: null };
  return { value: digits, focus: Math.min(digits.length, CODE_LENGTH - 1) };
}

export const isComplete = (value: string): boolean => /^\d{6}$/.test(value);
