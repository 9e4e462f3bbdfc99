import type { UserRecord } from "../api/records";
import type { FoundUpdate } from "../updater/host";

/** A signed-in player with both links, French, not banned; override what a test is about. */
export function userRecord(overrides: Partial<UserRecord> = {}): UserRecord {
  return {
    id: "u1",
    username: "Ada",
    email: "ada@example.test",
    role: "PLAYER",
    discordId: "d1",
    steamId: "s1",
    whitelistStatus: "accepted",
    hasContestedBan: false,
    locale: "fr",
    ...overrides,
  };
}

/** What a fresh account lacks: no Discord or Steam link, no whitelist. */
export const UNLINKED = {
  discordId: null,
  steamId: null,
  whitelistStatus: "none",
} as const satisfies Partial<UserRecord>;

/** The update the check finds in the unit suites: 1.0.52 over the running 1.0.51. */
export function foundUpdate(): FoundUpdate {
  return { id: 7, currentVersion: "1.0.51", version: "1.0.52", date: null, notes: "", rawJson: {} };
}
