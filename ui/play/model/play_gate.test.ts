import { describe, expect, it } from "vitest";
import {
  actionArea,
  evaluateGate,
  onboardingStep,
  pickNotice,
  playLabelKey,
  showServerPill,
  type GateInputs,
} from "./play_gate";
import { defaultServerStatus, idleQueueState } from "./queue";

const playable = { id: "p1", capabilities: ["GAME_SERVERS"], defaultGameServerId: "srv-1" };

function inputs(overrides: Partial<GateInputs> = {}): GateInputs {
  return {
    projects: [playable],
    selectedProjectId: "p1",
    user: { whitelistStatus: "accepted", ban: null, discordId: "d1", steamId: "s1" },
    siteState: {},
    gamePath: "/games/nanos",
    launcherVersion: "1.0.51",
    serverStatus: { ...defaultServerStatus(), online: true, players: 3 },
    downloadState: { status: "ready", progress: 100 },
    queueState: idleQueueState(),
    rulesRead: false,
    ...overrides,
  };
}

const area = (overrides: Partial<GateInputs>) => {
  const i = inputs(overrides);
  return actionArea(evaluateGate(i), i.downloadState, i.queueState);
};

describe("Action area", () => {
  const ban = { reason: "x", issuedBy: "mod", expiresAt: null };
  it.each([
    [
      "banned, even offline and without server",
      { user: { ...inputs().user, ban }, projects: [], serverStatus: defaultServerStatus() },
      "ban",
    ],
    ["no published project", { projects: [] }, "noServer"],
    [
      "project without GAME_SERVERS",
      { projects: [{ ...playable, capabilities: ["RULES"] }] },
      "noServer",
    ],
    [
      "project without default server",
      { projects: [{ ...playable, defaultGameServerId: "" }] },
      "noServer",
    ],
    [
      "checking files",
      { downloadState: { status: "checking", progress: 0 }, serverStatus: defaultServerStatus() },
      "check",
    ],
    ["downloading", { downloadState: { status: "downloading", progress: 40 } }, "check"],
    ["server offline", { serverStatus: defaultServerStatus() }, "offline"],
    [
      "whitelist required and pending",
      {
        projects: [
          { ...playable, capabilities: ["GAME_SERVERS", "WHITELIST"], whitelistStatus: "pending" },
        ],
      },
      "none",
    ],
    [
      "in the queue",
      { queueState: { inQueue: true, status: "WAITING", position: 2, waitingCount: 5 } },
      "queue",
    ],
    ["all clear", {}, "play"],
  ] as const)("%s", (_name, overrides, expected) => {
    expect(area(overrides as Partial<GateInputs>)).toBe(expected);
  });
});

describe("Play button", () => {
  const outdatedSite = { forceUpdate: { enabled: true, minVersion: "1.2.10" } };
  it.each([
    [
      "outdated wins over everything",
      { launcherVersion: "1.2.9", siteState: { ...outdatedSite, maintenance: { enabled: true } } },
      "hub:play.updateRequired",
      false,
    ],
    [
      "same version is not outdated",
      { launcherVersion: "1.2.10", siteState: outdatedSite },
      "hub:play.play",
      true,
    ],
    [
      "force update without minVersion",
      { siteState: { forceUpdate: { enabled: true } } },
      "hub:play.play",
      true,
    ],
    [
      "unknown launcher version is never outdated",
      { launcherVersion: undefined, siteState: outdatedSite },
      "hub:play.play",
      true,
    ],
    [
      "maintenance",
      { siteState: { maintenance: { enabled: true } } },
      "hub:play.maintenance",
      false,
    ],
    [
      "no Discord",
      { user: { whitelistStatus: "accepted", discordId: "", steamId: "s" } },
      "hub:play.discordNotLinked",
      false,
    ],
    [
      "no Steam",
      { user: { whitelistStatus: "accepted", discordId: "d", steamId: null } },
      "hub:play.steamNotLinked",
      false,
    ],
    ["no game folder", { gamePath: "" }, "hub:play.installRequired", false],
    [
      "offline keeps the play label but disables",
      { serverStatus: defaultServerStatus() },
      "hub:play.play",
      false,
    ],
    [
      "downloading disables",
      { downloadState: { status: "downloading", progress: 1 } },
      "hub:play.play",
      false,
    ],
    [
      "rules unread does not block",
      { projects: [{ ...playable, capabilities: ["GAME_SERVERS", "RULES"] }] },
      "hub:play.play",
      true,
    ],
  ] as const)("%s", (_name, overrides, label, canPlay) => {
    const gate = evaluateGate(inputs(overrides as Partial<GateInputs>));
    expect(playLabelKey(gate)).toBe(label);
    expect(gate.canPlay).toBe(canPlay);
  });
});

describe("Onboarding card", () => {
  const caps = (...c: string[]) => ({
    projects: [{ ...playable, capabilities: ["GAME_SERVERS", ...c] }],
  });
  it.each([
    [
      "whitelist pending",
      { ...caps("WHITELIST"), user: { whitelistStatus: "pending", discordId: "d", steamId: "s" } },
      { kind: "whitelist", pending: true, number: 1, total: 2 },
    ],
    [
      "whitelist not applied, rules too",
      {
        ...caps("RECRUITMENT", "RULES"),
        user: { whitelistStatus: "none", discordId: "d", steamId: "s" },
      },
      { kind: "whitelist", pending: false, number: 1, total: 3 },
    ],
    [
      "accepted, no folder",
      { ...caps("WHITELIST"), gamePath: null },
      { kind: "install", number: 2, total: 2 },
    ],
    [
      "accepted, no folder, rules",
      { ...caps("WHITELIST", "RULES"), gamePath: null },
      { kind: "install", number: 2, total: 3 },
    ],
    [
      "no whitelist needed, no folder",
      { ...caps(), gamePath: undefined },
      { kind: "install", number: 1, total: 1 },
    ],
    [
      "folder set, rules unread",
      caps("WHITELIST", "RULES"),
      { kind: "rules", number: 3, total: 3 },
    ],
    ["folder set, rules read", { ...caps("RULES"), rulesRead: true }, null],
    ["nothing left to do", caps("WHITELIST"), null],
    [
      "no playable server",
      { projects: [{ id: "p", capabilities: ["WHITELIST"] }], gamePath: "" },
      null,
    ],
    ["no project at all", { projects: [], gamePath: "" }, null],
  ] as const)("%s", (_name, overrides, expected) => {
    const i = inputs(overrides as Partial<GateInputs>);
    expect(onboardingStep(evaluateGate(i), i.rulesRead)).toEqual(expected);
  });
});

describe("gate inputs", () => {
  it("prefers the project's whitelist status over the user's", () => {
    const gate = evaluateGate(
      inputs({
        projects: [
          { ...playable, capabilities: ["GAME_SERVERS", "WHITELIST"], whitelistStatus: "pending" },
        ],
        user: { whitelistStatus: "accepted", discordId: "d", steamId: "s" },
      }),
    );
    expect(gate.whitelistStatus).toBe("pending");
    expect(gate.whitelistSatisfied).toBe(false);
    expect(showServerPill(gate)).toBe(false);
  });

  it("with no project requires the whitelist and shows nothing selected", () => {
    const gate = evaluateGate(inputs({ projects: [], user: { discordId: "d", steamId: "s" } }));
    expect(gate).toMatchObject({
      project: null,
      whitelistStatus: "none",
      requiresWhitelist: true,
      requiresRules: false,
      canPlay: false,
    });
    expect(showServerPill(gate)).toBe(false);
  });

  it("shows the first project when the selection is unknown", () => {
    const second = { ...playable, id: "p2" };
    expect(
      evaluateGate(inputs({ projects: [playable, second], selectedProjectId: "gone" })).project?.id,
    ).toBe("p1");
    expect(
      evaluateGate(inputs({ projects: [playable, second], selectedProjectId: "p2" })).project?.id,
    ).toBe("p2");
  });
});

describe("Notice", () => {
  const notice = (overrides: Partial<GateInputs>) => {
    const i = inputs(overrides);
    return pickNotice(evaluateGate(i), i.siteState);
  };
  it.each([
    [
      "outdated first",
      {
        launcherVersion: "1.0",
        siteState: {
          forceUpdate: { enabled: true, minVersion: "2", message: "" },
          maintenance: { enabled: true },
        },
      },
      { kind: "update", title: null, message: null },
    ],
    [
      "maintenance hides the announcement",
      {
        siteState: {
          maintenance: { enabled: true, title: "Down", message: "" },
          announcement: { title: "Hi", message: "m" },
        },
      },
      { kind: "maintenance", title: "Down", message: null },
    ],
    [
      "announcement",
      { siteState: { announcement: { message: "Event tonight" } } },
      { kind: "announcement", title: null, message: "Event tonight" },
    ],
    ["maintenance disabled", { siteState: { maintenance: { enabled: false } } }, null],
    ["no site state", { siteState: undefined }, null],
  ] as const)("%s", (_name, overrides, expected) => {
    expect(notice(overrides as Partial<GateInputs>)).toEqual(expected);
  });
});
