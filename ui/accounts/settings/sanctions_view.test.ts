import { describe, expect, it } from "vitest";
import { banKind, shownWhitelistStatus, whitelistCard } from "./sanctions_view";

describe("sanctions figures", () => {
  it.each([
    // project status, record status, shown
    ["accepted", "refused", "accepted"],
    [null, "pending", "pending"],
    [undefined, undefined, "none"],
    ["none", "accepted", "none"], // the project's own "not applied" still wins
  ] as const)("project %j over record %j shows %j", (project, record, shown) => {
    expect(
      shownWhitelistStatus(
        project === undefined ? null : { whitelistStatus: project },
        record ? { whitelistStatus: record } : null,
      ),
    ).toBe(shown);
  });

  it.each([
    ["accepted", "green"],
    ["pending", "amber"],
    ["refused", "red"],
    ["none", "grey"],
    ["something-new", "grey"],
  ])("whitelist %s is drawn %s", (status, accent) => {
    expect(whitelistCard(status).accent).toBe(accent);
  });

  it.each([
    [{ activeBan: { issuedBy: "Mod", expiresAt: "2026-03-03T14:05:00Z" } }, "temporary"],
    [{ activeBan: { issuedBy: "Mod", expiresAt: null } }, "permanent"],
    [{ activeBan: { issuedBy: "Mod" } }, "permanent"],
    [{ activeBan: null }, "none"],
    [{}, "none"],
  ])("%j is a %s ban", (record, kind) => {
    expect(banKind(record)).toBe(kind);
  });
});
