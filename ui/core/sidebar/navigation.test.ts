import { describe, expect, it } from "vitest";
import { userRecord } from "../testing/fixtures";
import { connectionState } from "./connection";
import { avatarLetter, avatarUrl } from "./identity";
import { roleLabel, visibleNavItems, type NavProject } from "./navigation";

const ALL = ["/hub", "/boutique", "/recruitment", "/reglement", "/patchnotes", "/tickets"];
const routes = (project: NavProject | null, overrides: Parameters<typeof userRecord>[0] = {}) =>
  visibleNavItems(project, userRecord(overrides)).map((item) => item.route);

describe("navigation filter", () => {
  it.each<{
    name: string;
    project: NavProject | null;
    user: Parameters<typeof userRecord>[0];
    expected: string[];
  }>([
    {
      name: "capabilities RULES only, not whitelisted",
      project: { id: "p", capabilities: ["RULES"], whitelistStatus: "pending" },
      user: { whitelistStatus: "pending" },
      expected: ["/hub", "/boutique", "/reglement", "/tickets"],
    },
    {
      name: "capabilities RULES only, staff role",
      project: { id: "p", capabilities: ["RULES"] },
      user: { role: "ADMIN", whitelistStatus: "none" },
      expected: ["/hub", "/boutique", "/reglement", "/tickets", "/staff"],
    },
    {
      name: "no project loaded, own status not accepted",
      project: null,
      user: { whitelistStatus: "pending" },
      expected: ALL,
    },
    {
      name: "no project loaded, own status accepted",
      project: null,
      user: { whitelistStatus: "accepted" },
      expected: ["/hub", "/boutique", "/reglement", "/patchnotes", "/tickets"],
    },
    {
      name: "whitelisted on the project, every capability",
      project: {
        id: "p",
        capabilities: ["WHITELIST", "RECRUITMENT", "RULES", "PATCH_NOTES"],
        whitelistStatus: "accepted",
      },
      user: { whitelistStatus: "none" },
      expected: ["/hub", "/boutique", "/reglement", "/patchnotes", "/tickets"],
    },
    {
      name: "the project's own status wins over the account's",
      project: { id: "p", capabilities: ["RECRUITMENT"], whitelistStatus: "refused" },
      user: { whitelistStatus: "accepted" },
      expected: ["/hub", "/boutique", "/recruitment", "/tickets"],
    },
    {
      name: "project without status falls back to the account's",
      project: { id: "p", capabilities: ["WHITELIST"], whitelistStatus: null },
      user: { whitelistStatus: "accepted" },
      expected: ["/hub", "/boutique", "/tickets"],
    },
    {
      name: "banned user keeps the shop item (it is dimmed, not removed)",
      project: null,
      user: { whitelistStatus: "none", ban: { issuedBy: "mod", reason: "x" } },
      expected: ALL,
    },
    {
      name: "MODERATOR role adds Staff",
      project: null,
      user: { role: "MODERATOR", whitelistStatus: "none" },
      expected: [...ALL, "/staff"],
    },
    {
      name: "staff roles compare upper-cased",
      project: null,
      user: { role: "superadmin", whitelistStatus: "none" },
      expected: [...ALL, "/staff"],
    },
  ])("$name", ({ project, user, expected }) => {
    expect(routes(project, user)).toEqual(expected);
  });
});

describe("identity row texts", () => {
  it.each([
    ["ADMIN", "Admin"],
    ["MODERATOR", "Moderator"],
    ["PLAYER", "Player"],
    ["", null],
    [null, null],
  ])("role %s shows as %s", (role, label) => {
    expect(roleLabel(role)).toBe(label);
  });

  it("builds the Discord avatar address only with both ids, else falls back to a letter", () => {
    expect(avatarUrl({ discordId: "42", discordAvatar: "abc" })).toBe(
      "https://cdn.discordapp.com/avatars/42/abc.png?size=64",
    );
    expect(avatarUrl({ discordId: "42", discordAvatar: null })).toBeNull();
    expect(avatarLetter("ada")).toBe("A");
    expect(avatarLetter("")).toBe("U");
    expect(avatarLetter(undefined)).toBe("U");
  });
});

describe("connection dot", () => {
  it.each([
    [false, false, "offline"],
    [false, true, "offline"],
    [true, true, "unstable"],
    [true, false, "ok"],
  ] as const)("online %s, notification read failing %s: %s", (online, failing, state) => {
    expect(connectionState(online, failing)).toBe(state);
  });
});
