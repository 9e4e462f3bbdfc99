import { describe, expect, it } from "vitest";
import { isValidEmail, sanitizeEmail } from "./email_address";

describe("e-mail check of the HTML e-mail input", () => {
  it.each([
    ["joueur@tarnwick.fr", true],
    ["a.b+c@x", true], // a dotless domain is valid for the HTML standard
    ["  joueur@tarnwick.fr \n", true], // the input trims its value before checking
    ["o'brien!#$%&*=?^_`{|}~-@exemple.fr", true],
    ["joueur@", false],
    ["@tarnwick.fr", false],
    ["joueur@@tarnwick.fr", false],
    ["joueur@-tarnwick.fr", false],
    ["joueur@tarnwick-.fr", false],
    ["joueur@tarnwick..fr", false],
    ['"quoted"@tarnwick.fr', false],
    ["jo ueur@tarnwick.fr", false],
    ["joueur@[127.0.0.1]", false],
    [`joueur@${"a".repeat(64)}.fr`, false], // a label is at most 63 characters
    [`joueur@${"a".repeat(63)}.fr`, true],
    ["élodie@tarnwick.fr", false],
  ])("%j → %s", (text, valid) => {
    expect(isValidEmail(text)).toBe(valid);
  });

  it("sanitises like the input does", () => {
    expect(sanitizeEmail(" a@b\r\n.fr\t")).toBe("a@b.fr");
  });
});
