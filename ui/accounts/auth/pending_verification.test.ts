import { describe, expect, it } from "vitest";
import { judgePending, newPendingVerification } from "./pending_verification";

const NOW = Date.UTC(2026, 2, 3, 14, 5);

describe("pending e-mail verification", () => {
  it("lives ten minutes from the first code", () => {
    expect(newPendingVerification("a@b.fr", NOW)).toEqual({
      email: "a@b.fr",
      expiresAt: NOW + 600_000,
    });
  });

  it.each([
    ["absent", undefined, { kind: "none" }],
    ["open", { email: "a@b.fr", expiresAt: NOW + 1 }, { kind: "open", email: "a@b.fr" }],
    ["expired now", { email: "a@b.fr", expiresAt: NOW }, { kind: "stale" }],
    ["expired", { email: "a@b.fr", expiresAt: NOW - 60_000 }, { kind: "stale" }],
    ["without e-mail", { expiresAt: NOW + 60_000 }, { kind: "stale" }],
    ["empty e-mail", { email: "", expiresAt: NOW + 60_000 }, { kind: "stale" }],
    ["expiry as text", { email: "a@b.fr", expiresAt: String(NOW + 60_000) }, { kind: "stale" }],
    ["JSON null", null, { kind: "stale" }],
    ["a text", "a@b.fr", { kind: "stale" }],
  ])("%s", (_name, stored, judged) => {
    expect(judgePending(stored, NOW)).toEqual(judged);
  });
});
