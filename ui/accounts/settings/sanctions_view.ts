import type { ProjectRecord, SanctionsRecord, WhitelistStatus } from "@/core/api/records";

export type Accent = "green" | "amber" | "red" | "grey";

/**
 * The whitelist status shown: the shown project's own status wins over the account's, because
 * whitelists are granted per project.
 */
export function shownWhitelistStatus(
  project: Pick<ProjectRecord, "whitelistStatus"> | null | undefined,
  record: Pick<SanctionsRecord, "whitelistStatus"> | null | undefined,
): string {
  return project?.whitelistStatus || record?.whitelistStatus || "none";
}

const WHITELIST: Record<WhitelistStatus, { key: string; accent: Accent }> = {
  accepted: { key: "sanctions.whitelistAccepted", accent: "green" },
  pending: { key: "sanctions.whitelistPending", accent: "amber" },
  refused: { key: "sanctions.whitelistRefused", accent: "red" },
  none: { key: "sanctions.whitelistNone", accent: "grey" },
};

export function whitelistCard(status: string): { key: string; accent: Accent } {
  return WHITELIST[status as WhitelistStatus] ?? WHITELIST.none;
}

export type BanKind = "temporary" | "permanent" | "none";

export function banKind(record: Pick<SanctionsRecord, "activeBan"> | null | undefined): BanKind {
  const ban = record?.activeBan;
  if (!ban) return "none";
  return ban.expiresAt ? "temporary" : "permanent";
}

export const warningsAccent = (count: number): Accent => (count > 0 ? "amber" : "green");
