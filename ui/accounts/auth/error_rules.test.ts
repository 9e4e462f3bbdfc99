import { describe, expect, it } from "vitest";
import { runTogetherErrorMessage, signInErrorMessage } from "./error_rules";

const FALLBACK = "Identifiants incorrects.";

describe("error messages of the sign-in screens", () => {
  it.each([
    // server message, sign-in, registration and the code screens
    [
      ["Compte bloqué.", "Réessayez plus tard."],
      "Compte bloqué.",
      "Compte bloqué.Réessayez plus tard.",
    ],
    ["Mot de passe incorrect.", "Mot de passe incorrect.", "Mot de passe incorrect."],
    [undefined, FALLBACK, FALLBACK], // no reply, or a reply without message
    [null, FALLBACK, FALLBACK],
    ["   ", FALLBACK, FALLBACK],
    [[], FALLBACK, FALLBACK],
    [{ detail: "x" }, FALLBACK, FALLBACK],
  ])("%j", (message, signIn, runTogether) => {
    expect(signInErrorMessage(message, FALLBACK)).toBe(signIn);
    expect(runTogetherErrorMessage(message, FALLBACK)).toBe(runTogether);
  });
});
