// The community's accounts and the one-time codes sent to them.
import type {
  ActivityEvent,
  BanRecord,
  SanctionWarning,
  WhitelistStatus,
} from "../../../ui/core/api/records.ts";
import { loadFixture, type AccountSeed } from "../fixtures.ts";
import { hashPassword } from "../secrets.ts";

export interface Account {
  id: string;
  username: string;
  email: string;
  passwordHash: string;
  role: string;
  discordId: string | null;
  discordUsername: string | null;
  discordAvatar: string | null;
  steamId: string | null;
  steamUsername: string | null;
  whitelistStatus: WhitelistStatus;
  whitelistReviewNote: string | null;
  ban: BanRecord | null;
  hasContestedBan: boolean;
  locale: "fr" | "en" | null;
  emailVerified: boolean;
  creditBalance: number;
  activeProjectId: string | null;
  warnings: SanctionWarning[];
  events: ActivityEvent[];
  fastPass: { productName: string; expiresAt: string } | null;
  launcherVersion: string | null;
  lastHeartbeatAt: string | null;
}

export interface PendingCode {
  code: string;
  expiresAt: number;
  attempts: number;
}

export interface IssuedCode {
  kind: "verification" | "reset";
  email: string;
  code: string;
  issuedAt: string;
  expiresAt: string;
}

export function seedAccounts(now: number): Map<string, Account> {
  const accounts = new Map<string, Account>();
  const { accounts: seeds } = loadFixture<{ accounts: AccountSeed[] }>("accounts.json", now);
  for (const seed of seeds) {
    accounts.set(seed.id, {
      id: seed.id,
      username: seed.username,
      email: seed.email,
      passwordHash: hashPassword(seed.password),
      role: seed.role,
      discordId: seed.discordId ?? null,
      discordUsername: seed.discordUsername ?? null,
      discordAvatar: seed.discordAvatar ?? null,
      steamId: seed.steamId ?? null,
      steamUsername: seed.steamUsername ?? null,
      whitelistStatus: seed.whitelistStatus,
      whitelistReviewNote: seed.whitelistReviewNote ?? null,
      ban: seed.ban
        ? {
            reason: seed.ban.reason ?? null,
            issuedBy: seed.ban.issuedBy,
            expiresAt: seed.ban.expiresAt ?? null,
          }
        : null,
      hasContestedBan: seed.hasContestedBan ?? false,
      locale: seed.locale ?? null,
      emailVerified: seed.emailVerified,
      creditBalance: seed.creditBalance,
      activeProjectId: seed.activeProjectId ?? null,
      warnings: seed.warnings ?? [],
      events: seed.events ?? [],
      fastPass: null,
      launcherVersion: null,
      lastHeartbeatAt: null,
    });
  }
  return accounts;
}
