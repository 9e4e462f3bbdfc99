import { describe, expect, it } from "vitest";
import { ApiError } from "./client";
import { errorMessage } from "./error_message";

const answered = (body: unknown) => new ApiError("Request failed with status 400", "/x", 400, body);

describe("errorMessage", () => {
  it.each([
    { name: "one text", failure: answered({ message: "Code invalide" }), want: "Code invalide" },
    { name: "a list joined by single spaces", failure: answered({ message: ["Too short.", "Needs a digit."] }), want: "Too short. Needs a digit." },
    { name: "blanks kept around a real text", failure: answered({ message: "  Hors ligne " }), want: "  Hors ligne " },
    { name: "a blank text", failure: answered({ message: "   " }), want: "fallback" },
    { name: "an empty list", failure: answered({ message: [] }), want: "fallback" },
    { name: "a body without message", failure: answered({ error: "x" }), want: "fallback" },
    { name: "a body that is not JSON", failure: answered("<html>"), want: "fallback" },
    { name: "no reply: the transport's text", failure: new ApiError("Failed to fetch", "/x"), want: "Failed to fetch" },
    { name: "a host rejection text", failure: "NanosWorld.exe introuvable dans le dossier configure.", want: "NanosWorld.exe introuvable dans le dossier configure." },
    { name: "nothing at all", failure: undefined, want: "fallback" },
  ])("$name", ({ failure, want }) => {
    expect(errorMessage(failure, "fallback")).toBe(want);
  });
});
