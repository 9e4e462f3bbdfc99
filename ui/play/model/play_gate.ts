import type { SiteState } from "@/core/api/records";
import { compareVersions } from "./version";
import type { DownloadState, QueueState, ServerStatus } from "./queue";
import { shownProject } from "@/core/project";

export interface GateProject {
  id: string;
  capabilities?: string[] | null;
  defaultGameServerId?: string | null;
  whitelistStatus?: string | null;
}

export interface GateUser {
  whitelistStatus?: string | null;
  ban?: unknown;
  discordId?: string | null;
  steamId?: string | null;
}

export type GateSiteState = SiteState;

export interface GateInputs<P extends GateProject = GateProject> {
  projects: readonly P[];
  selectedProjectId: string | null;
  user: GateUser | null | undefined;
  siteState: GateSiteState | null | undefined;
  gamePath: string | null | undefined;
  /** The settings could not be read, so whether a game folder is set is not known. */
  gamePathUnreadable?: boolean;
  launcherVersion: string | null | undefined;
  serverStatus: ServerStatus;
  downloadState: DownloadState;
  queueState: QueueState;
  rulesRead: boolean;
}

function present(text: string | null | undefined): boolean {
  return typeof text === "string" && text !== "";
}

export function evaluateGate<P extends GateProject>(inputs: GateInputs<P>) {
  const project = shownProject(inputs.projects, inputs.selectedProjectId);
  const capabilities = project?.capabilities ?? [];
  const whitelistStatus = project?.whitelistStatus || inputs.user?.whitelistStatus || "none";
  const banned = Boolean(inputs.user?.ban);
  const maintenance = inputs.siteState?.maintenance?.enabled === true;
  const forceUpdate = inputs.siteState?.forceUpdate;
  const outdated =
    forceUpdate?.enabled === true &&
    present(forceUpdate.minVersion) &&
    present(inputs.launcherVersion) &&
    compareVersions(inputs.launcherVersion!, forceUpdate.minVersion!) < 0;
  const playableServer = Boolean(
    project && present(project.defaultGameServerId) && capabilities.includes("GAME_SERVERS"),
  );
  const requiresWhitelist = project
    ? capabilities.includes("WHITELIST") || capabilities.includes("RECRUITMENT")
    : true;
  const requiresRules = capabilities.includes("RULES");
  const whitelistSatisfied = !requiresWhitelist || whitelistStatus === "accepted";
  const hasDiscord = present(inputs.user?.discordId);
  const hasSteam = present(inputs.user?.steamId);
  const hasGamePath = present(inputs.gamePath);
  const online = inputs.serverStatus.online === true;
  const canPlay =
    !outdated &&
    !maintenance &&
    !banned &&
    playableServer &&
    online &&
    whitelistSatisfied &&
    hasDiscord &&
    hasSteam &&
    hasGamePath &&
    inputs.downloadState.status !== "downloading";
  const onboardingNeeded =
    playableServer &&
    ((requiresWhitelist && whitelistStatus !== "accepted") ||
      !hasGamePath ||
      (requiresRules && !inputs.rulesRead));
  return {
    project,
    whitelistStatus,
    banned,
    maintenance,
    outdated,
    playableServer,
    requiresWhitelist,
    requiresRules,
    whitelistSatisfied,
    hasDiscord,
    hasSteam,
    hasGamePath,
    gamePathUnreadable: !hasGamePath && inputs.gamePathUnreadable === true,
    online,
    canPlay,
    onboardingNeeded,
  };
}

export type Gate = ReturnType<typeof evaluateGate>;

export type ActionArea = "ban" | "noServer" | "check" | "offline" | "none" | "queue" | "play";

export function actionArea(
  gate: Gate,
  downloadState: DownloadState,
  queueState: QueueState,
): ActionArea {
  if (gate.banned) return "ban";
  if (!gate.playableServer) return "noServer";
  if (downloadState.status === "downloading" || downloadState.status === "checking") return "check";
  if (!gate.online) return "offline";
  if (!gate.whitelistSatisfied) return "none";
  if (queueState.inQueue) return "queue";
  return "play";
}

export function playLabelKey(gate: Gate): string {
  if (gate.outdated) return "hub:play.updateRequired";
  if (gate.maintenance) return "hub:play.maintenance";
  if (!gate.hasDiscord) return "hub:play.discordNotLinked";
  if (!gate.hasSteam) return "hub:play.steamNotLinked";
  if (gate.gamePathUnreadable) return "hub:play.settingsUnreadable";
  if (!gate.hasGamePath) return "hub:play.installRequired";
  return "hub:play.play";
}

export type OnboardingStep =
  | { kind: "whitelist"; pending: boolean; number: number; total: number }
  | { kind: "rules"; number: number; total: number }
  | { kind: "install"; number: number; total: number };

export function onboardingStep(gate: Gate, rulesRead: boolean): OnboardingStep | null {
  if (!gate.onboardingNeeded) return null;
  const total = 1 + (gate.requiresWhitelist ? 1 : 0) + (gate.requiresRules ? 1 : 0);
  const installNumber = gate.requiresWhitelist ? 2 : 1;
  if (gate.requiresWhitelist && gate.whitelistStatus !== "accepted") {
    return { kind: "whitelist", pending: gate.whitelistStatus === "pending", number: 1, total };
  }
  if (gate.hasGamePath) {
    return gate.requiresRules && !rulesRead
      ? { kind: "rules", number: installNumber + 1, total }
      : null;
  }
  return { kind: "install", number: installNumber, total };
}

export type Notice =
  | { kind: "update"; title: string | null; message: string | null }
  | { kind: "maintenance"; title: string | null; message: string | null }
  | { kind: "announcement"; title: string | null; message: string | null };

/** At most one notice; texts left null fall back to the catalogue defaults in the view. */
export function pickNotice(gate: Gate, siteState: GateSiteState | null | undefined): Notice | null {
  const orNull = (text: string | null | undefined) => (present(text) ? text! : null);
  if (gate.outdated)
    return { kind: "update", title: null, message: orNull(siteState?.forceUpdate?.message) };
  if (gate.maintenance) {
    return {
      kind: "maintenance",
      title: orNull(siteState?.maintenance?.title),
      message: orNull(siteState?.maintenance?.message),
    };
  }
  const announcement = siteState?.announcement;
  if (announcement) {
    return {
      kind: "announcement",
      title: orNull(announcement.title),
      message: orNull(announcement.message),
    };
  }
  return null;
}

/** The top-bar pill shows only when there is a server the player may join. */
export function showServerPill(gate: Gate): boolean {
  return gate.playableServer && gate.whitelistSatisfied;
}
