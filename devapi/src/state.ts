// The whole in-memory world of the stand-in, seeded from fixtures/ and changed by the routes and /__dev.
// Each domain's records and seed are in state/; this class holds them together, with what spans
// domains: sign-in tokens, the account helpers every route uses, notifications and activity.
import type { BanRecord, NotificationRecord, UserRecord } from "../../ui/core/api/records.ts";
import type { Text } from "./http.ts";
import { digest, newId, newToken } from "./secrets.ts";
import { seedAccounts, type Account, type IssuedCode, type PendingCode } from "./state/accounts.ts";
import { seedNotifications } from "./state/notifications.ts";
import { seedPlay, type PlayWorld } from "./state/play.ts";
import { seedRecruitment, type RecruitmentWorld } from "./state/recruitment.ts";
import type { Release } from "./state/releases.ts";
import { seedShop, type ShopWorld } from "./state/shop.ts";
import { seedSite, type SiteWorld } from "./state/site.ts";
import { seedTickets, type TicketsWorld } from "./state/tickets.ts";
import { userTopic } from "./state/topics.ts";
import { StreamHub } from "./streams.ts";

export interface StateOptions {
  uploadsDir: string;
  packagesDir: string;
}

// The domains' fields are set by seed(), which the constructor runs.
export class State implements PlayWorld, ShopWorld, TicketsWorld, RecruitmentWorld, SiteWorld {
  readonly hub = new StreamHub();
  readonly uploadsDir: string;
  readonly packagesDir: string;
  now: () => number = () => Date.now();

  accounts!: Map<string, Account>;
  /** The digest of each sign-in token, to its account's id. */
  tokens!: Map<string, string>;
  notifications!: Map<string, NotificationRecord[]>;
  verificationCodes!: Map<string, PendingCode>;
  resetCodes!: Map<string, PendingCode>;
  resetTokens!: Map<string, { userId: string; expiresAt: number }>;
  issuedCodes!: IssuedCode[];

  site!: SiteWorld["site"];
  assetsNeedUpdate!: boolean;
  projects!: PlayWorld["projects"];
  servers!: PlayWorld["servers"];
  queues!: PlayWorld["queues"];

  products!: ShopWorld["products"];
  carts!: ShopWorld["carts"];
  orders!: ShopWorld["orders"];
  giftCards!: ShopWorld["giftCards"];
  checkouts!: ShopWorld["checkouts"];
  failedRedemptions!: ShopWorld["failedRedemptions"];

  tickets!: TicketsWorld["tickets"];
  files!: TicketsWorld["files"];

  types!: RecruitmentWorld["types"];
  categories!: RecruitmentWorld["categories"];
  forms!: RecruitmentWorld["forms"];
  applications!: RecruitmentWorld["applications"];
  sessions!: RecruitmentWorld["sessions"];

  release!: Release | null;

  constructor(options: StateOptions) {
    this.uploadsDir = options.uploadsDir;
    this.packagesDir = options.packagesDir;
    this.seed();
  }

  /** Drops everything and loads the fixtures again; open streams are ended so clients reconnect to the new world. */
  reset(): void {
    this.hub.closeAll();
    this.seed();
  }

  private seed(): void {
    const now = this.now();
    this.accounts = seedAccounts(now);
    const accountOf = (email: string): Account => {
      const account = this.accountByEmail(email);
      if (!account) throw new Error(`fixture names an unknown account: ${email}`);
      return account;
    };
    const ownerOf = (email: string) => accountOf(email).id;
    Object.assign(this, {
      tokens: new Map(),
      notifications: seedNotifications(now, ownerOf),
      verificationCodes: new Map(),
      resetCodes: new Map(),
      resetTokens: new Map(),
      issuedCodes: [],
      release: null,
      ...seedSite(now),
      ...seedPlay(now),
      ...seedShop(now, ownerOf),
      ...seedTickets(now, accountOf, this.uploadsDir),
      ...seedRecruitment(now, ownerOf),
    } satisfies Partial<State>);
  }

  // ---- accounts and sessions

  accountByEmail(email: string): Account | undefined {
    const wanted = email.trim().toLowerCase();
    for (const account of this.accounts.values())
      if (account.email.toLowerCase() === wanted) return account;
    return undefined;
  }

  requireAccount(id: string): Account {
    const account = this.accounts.get(id);
    if (!account) throw new Error(`unknown account ${id}`);
    return account;
  }

  issueToken(userId: string): string {
    const token = newToken();
    this.tokens.set(digest(token), userId);
    return token;
  }

  accountForToken(token: string): Account | undefined {
    const userId = this.tokens.get(digest(token));
    return userId ? this.accounts.get(userId) : undefined;
  }

  revokeTokens(userId: string): void {
    for (const [key, owner] of this.tokens) if (owner === userId) this.tokens.delete(key);
  }

  /** The ban in force: a temporary ban whose end has passed is lifted here. */
  activeBan(account: Account): BanRecord | null {
    const ban = account.ban;
    if (ban?.expiresAt && Date.parse(ban.expiresAt) <= this.now()) {
      account.ban = null;
      account.hasContestedBan = false;
      this.activity(account.id, "USER_UNBANNED", "Fin du ban temporaire.");
    }
    return account.ban;
  }

  userRecord(account: Account): UserRecord {
    return {
      id: account.id,
      username: account.username,
      email: account.email,
      role: account.role,
      discordId: account.discordId,
      discordUsername: account.discordUsername,
      discordAvatar: account.discordAvatar,
      steamId: account.steamId,
      steamUsername: account.steamUsername,
      whitelistStatus: account.whitelistStatus,
      whitelistReviewNote: account.whitelistReviewNote,
      ban: this.activeBan(account),
      hasContestedBan: account.hasContestedBan,
      locale: account.locale,
    };
  }

  isStaff(account: Account): boolean {
    return ["STAFF", "MODERATOR", "ADMIN", "SUPERADMIN"].includes(account.role.toUpperCase());
  }

  /** The Fast Pass in force, if any; an expired one is dropped. */
  activeFastPass(account: Account): Account["fastPass"] {
    if (account.fastPass && Date.parse(account.fastPass.expiresAt) <= this.now())
      account.fastPass = null;
    return account.fastPass;
  }

  // ---- notifications and activity

  /** Stores a notification in the account's language and pushes it on the user's stream. */
  notify(userId: string, type: string, title: Text, message: Text): NotificationRecord {
    const account = this.requireAccount(userId);
    const lang = account.locale === "en" ? "en" : "fr";
    const record: NotificationRecord = {
      id: newId("ntf"),
      type,
      title: title[lang],
      message: message[lang],
      createdAt: new Date(this.now()).toISOString(),
      readAt: null,
    };
    const list = this.notifications.get(userId) ?? [];
    list.unshift(record);
    this.notifications.set(userId, list);
    this.hub.publish(userTopic(userId), "notification", record);
    return record;
  }

  activity(userId: string, action: string, message: string): void {
    const account = this.accounts.get(userId);
    account?.events.unshift({
      id: newId("evt"),
      action,
      message,
      createdAt: new Date(this.now()).toISOString(),
    });
  }

  /** Tells every signed-in stream that the site state changed. */
  siteChanged(type: string): void {
    for (const userId of this.accounts.keys())
      this.hub.publish(userTopic(userId), "site", { type });
  }
}
