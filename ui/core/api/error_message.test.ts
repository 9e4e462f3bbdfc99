import { http, HttpResponse } from "msw";
import { beforeAll, describe, expect, it, vi } from "vitest";
import { API, server } from "../testing/server";
import { initI18n, t } from "../i18n";
import { api, ApiError } from "./client";
import { errorMessage } from "./error_message";

const answered = (body: unknown) => new ApiError("Request failed with status 400", "/x", 400, body);

describe("errorMessage", () => {
  it.each([
    { name: "one text", failure: answered({ message: "Code invalide" }), want: "Code invalide" },
    {
      name: "a list joined by single spaces",
      failure: answered({ message: ["Too short.", "Needs a digit."] }),
      want: "Too short. Needs a digit.",
    },
    {
      name: "blanks kept around a real text",
      failure: answered({ message: "  Hors ligne " }),
      want: "  Hors ligne ",
    },
    { name: "a blank text", failure: answered({ message: "   " }), want: "fallback" },
    { name: "an empty list", failure: answered({ message: [] }), want: "fallback" },
    { name: "a body without message", failure: answered({ error: "x" }), want: "fallback" },
    { name: "a body that is not JSON", failure: answered("<html>"), want: "fallback" },
    {
      name: "a host rejection text",
      failure: "NanosWorld.exe introuvable dans le dossier configure.",
      want: "fallback",
    },
    {
      name: "a thrown error of our own",
      failure: new TypeError("x is undefined"),
      want: "fallback",
    },
    { name: "nothing at all", failure: undefined, want: "fallback" },
  ])("$name", ({ failure, want }) => {
    expect(errorMessage(failure, "fallback")).toBe(want);
  });
});

/** Every view that reports a write's failure, by the fallback text it hands over. */
const CALLERS = [
  ["cart", "boutique:errors.cannotAddToCart"],
  ["cart quantity", "boutique:errors.cannotUpdateQuantity"],
  ["cart removal", "boutique:errors.cannotRemoveFromCart"],
  ["cart clearing", "boutique:errors.cannotClearCart"],
  ["gift card redemption", "boutique:giftCards.redeemError"],
  ["ticket creation", "tickets:create.errors.submitFailed"],
  ["recruitment start", "recruitment:categoryStep.startError"],
  ["recruitment answer", "recruitment:applicationForm.submitError"],
  ["interview registration", "recruitment:interviewStep.registerError"],
  ["interview withdrawal", "recruitment:interviewStep.unregisterError"],
  ["ban appeal", "hub:ban.contestErrorDefault"],
  ["Play join", "app:game.launchFailedFallback"],
  ["Play launch", "app:game.launchFailedGenericFallback"],
] as const;

/** The client's failures when the server never answered. */
const TRANSPORT_FAILURES = [
  ["no connection", () => api.post("/x", {})],
  ["a time-out", () => api.post("/slow", {}, { timeoutMs: 1 })],
] as const;

describe("a failure without a server answer shows the caller's French fallback", () => {
  beforeAll(() => initI18n("fr"));

  const cases = CALLERS.flatMap(([caller, key]) =>
    TRANSPORT_FAILURES.map(([kind, request]) => ({ caller, key, kind, request })),
  );
  it.each(cases)("$caller, $kind", async ({ key, request }) => {
    server.use(
      http.post(`${API}/x`, () => HttpResponse.error()),
      http.post(`${API}/slow`, () => new Promise<never>(() => {})),
    );
    const console = vi.spyOn(globalThis.console, "error").mockImplementation(() => {});
    const failure = await request().then(
      () => undefined,
      (error: unknown) => error,
    );
    const fallback = t(key);
    expect(fallback).not.toBe(key.split(":")[1]);
    expect(errorMessage(failure, fallback)).toBe(fallback);
    // The transport's own text is kept for the developer, on the console.
    expect(console).toHaveBeenCalledWith(expect.any(String), failure);
    console.mockRestore();
  });
});
