// The whole in-memory world of the stand-in, seeded from fixtures/ and changed by the routes and /__dev.
import { copyFileSync, readdirSync } from "node:fs";
import path from "node:path";
import type {
  ActivityEvent,
  ApplicationRecord,
  BanRecord,
  FormField,
  NotificationRecord,
  OwnedGiftCard,
  ProjectRecord,
  RecruitmentCategory,
  RecruitmentType,
  SanctionWarning,
  ShopOrder,
  ShopProduct,
  SiteState,
  Ticket,
  UserRecord,
  WhitelistStatus,
} from "../../ui/core/api/records.ts";
import {
  fixturesDir,
  loadFixture,
  type AccountSeed,
  type ApplicationSeed,
  type GiftCardSeed,
  type OrderSeed,
  type ProductSeed,
  type ServerSeed,
  type SessionSeed,
  type TicketSeed,
} from "./fixtures.ts";
import type { Text } from "./http.ts";
import { mimeTypeFor } from "./mime.ts";
import { digest, hashPassword, newId, newToken } from "./secrets.ts";
import { StreamHub } from "./streams.ts";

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

/** A server as its seed describes it; the seed's waiting players become queue entries. */
export type GameServer = Omit<ServerSeed, "waitingOthers">;

/** One place in a server's queue; `userId` null for the community's other players. */
export interface QueueEntry {
  userId: string | null;
  priority: boolean;
  joinedAt: number;
}

export interface Admission {
  launchToken: string;
  readyExpiresAt: number;
}

export interface ServerQueue {
  waiting: QueueEntry[];
  admitted: Map<string, Admission>;
}

export interface CartLine {
  id: string;
  productId: string;
  quantity: number;
  recipientUserId?: string;
  recipientName?: string;
}

export interface OrderState {
  order: ShopOrder;
  userId: string;
  /** The cart lines the order was made of, for fulfilment. */
  lines: CartLine[];
}

export interface GiftCardState {
  card: OwnedGiftCard;
  ownerId: string;
  redeemedBy: string | null;
}

export interface CheckoutState {
  id: string;
  orderId: string;
  userId: string;
  status: "open" | "paid" | "cancelled";
}

export interface TicketState {
  /** Holds every comment, staff-internal ones included; replies filter them per reader. */
  ticket: Ticket;
  ownerId: string;
  projectId: string;
}

export interface UploadedFile {
  name: string;
  path: string;
  mime: string;
  ticketId: string;
}

export interface TypeState {
  type: RecruitmentType;
  projectId: string;
}

export interface ApplicationState {
  app: ApplicationRecord;
  userId: string;
}

export interface Participant {
  userId: string;
  categoryId: string | null;
  status: string;
  registeredAt: number;
}

export interface InterviewSession {
  id: string;
  projectId: string;
  typeId: string;
  name: string;
  description: string | null;
  startsAt: string;
  endsAt: string;
  maxSlots: number | null;
  /** `othersConfirmed`: registrations of players this stand-in does not model. */
  categories: { categoryId: string; name: string; maxSlots: number; othersConfirmed: number }[];
  participants: Participant[];
}

export interface Release {
  version: string;
  notes: string;
  pubDate: string;
  /** Target-architecture keys ("windows-x86_64") the package is offered to. */
  platforms: string[];
  fileName: string;
  filePath: string;
  /** Base64 of the whole minisign signature file. */
  signature: string;
  /** Serves the package at this rate instead of at once (a slow connection), when set. */
  bytesPerSecond?: number;
  /** The package's validator: a resumed download names it in If-Range. */
  etag: string;
  /** The next transfer of the package breaks off after this many bytes of the file (once). */
  cutAtByte?: number;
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

export interface StateOptions {
  uploadsDir: string;
  packagesDir: string;
}

export class State {
  readonly hub = new StreamHub();
  readonly uploadsDir: string;
  readonly packagesDir: string;
  now: () => number = () => Date.now();

  accounts = new Map<string, Account>();
  tokens = new Map<string, string>();
  notifications = new Map<string, NotificationRecord[]>();
  verificationCodes = new Map<string, PendingCode>();
  resetCodes = new Map<string, PendingCode>();
  resetTokens = new Map<string, { userId: string; expiresAt: number }>();
  issuedCodes: IssuedCode[] = [];

  site: SiteState = {};
  assetsNeedUpdate = false;
  projects: ProjectRecord[] = [];
  servers = new Map<string, GameServer>();
  queues = new Map<string, ServerQueue>();

  products = new Map<string, { product: ShopProduct; fastPassDays: number | null }>();
  carts = new Map<string, CartLine[]>();
  orders = new Map<string, OrderState>();
  giftCards: GiftCardState[] = [];
  checkouts = new Map<string, CheckoutState>();
  failedRedemptions = new Map<string, number[]>();

  tickets = new Map<string, TicketState>();
  files = new Map<string, UploadedFile>();

  types = new Map<string, TypeState>();
  categories = new Map<string, RecruitmentCategory[]>();
  forms = new Map<string, FormField[]>();
  applications: ApplicationState[] = [];
  sessions: InterviewSession[] = [];

  release: Release | null = null;

  constructor(options: StateOptions) {
    this.uploadsDir = options.uploadsDir;
    this.packagesDir = options.packagesDir;
    this.seed();
  }

  /** Drops everything and loads the fixtures again; open streams are ended so clients reconnect to the new world. */
  reset(): void {
    this.hub.closeAll();
    Object.assign(this, {
      accounts: new Map(),
      tokens: new Map(),
      notifications: new Map(),
      verificationCodes: new Map(),
      resetCodes: new Map(),
      resetTokens: new Map(),
      issuedCodes: [],
      servers: new Map(),
      queues: new Map(),
      products: new Map(),
      carts: new Map(),
      orders: new Map(),
      giftCards: [],
      checkouts: new Map(),
      failedRedemptions: new Map(),
      tickets: new Map(),
      files: new Map(),
      types: new Map(),
      categories: new Map(),
      forms: new Map(),
      applications: [],
      sessions: [],
      release: null,
    });
    this.seed();
  }

  private seed(): void {
    const now = this.now();
    const { accounts } = loadFixture<{ accounts: AccountSeed[] }>("accounts.json", now);
    for (const seed of accounts) {
      this.accounts.set(seed.id, {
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

    const { notifications } = loadFixture<{ notifications: Record<string, NotificationRecord[]> }>(
      "notifications.json",
      now,
    );
    for (const [email, list] of Object.entries(notifications)) {
      this.notifications.set(this.seedOwner(email), list);
    }

    const site = loadFixture<{ site: SiteState; assetsNeedUpdate: boolean }>("site.json", now);
    this.site = site.site;
    this.assetsNeedUpdate = site.assetsNeedUpdate;

    const world = loadFixture<{ projects: ProjectRecord[]; servers: ServerSeed[] }>(
      "projects.json",
      now,
    );
    this.projects = world.projects;
    for (const { waitingOthers, ...server } of world.servers) {
      this.servers.set(server.id, server);
      this.queues.set(server.id, {
        waiting: Array.from({ length: waitingOthers }, (_, i) => ({
          userId: null,
          priority: false,
          joinedAt: now - (waitingOthers - i) * 1000,
        })),
        admitted: new Map(),
      });
    }

    this.seedShop(now);
    this.seedTickets(now);
    this.seedRecruitment(now);
  }

  private seedShop(now: number): void {
    const catalog = loadFixture<{
      products: ProductSeed[];
      orders: Record<string, OrderSeed[]>;
      giftCards: GiftCardSeed[];
      carts: Record<string, { id: string; productId: string; quantity: number }[]>;
    }>("catalog.json", now);
    for (const { fastPassDays, ...product } of catalog.products) {
      this.products.set(product.id, {
        product: product as ShopProduct,
        fastPassDays: fastPassDays ?? null,
      });
    }
    for (const [email, orders] of Object.entries(catalog.orders)) {
      const userId = this.seedOwner(email);
      for (const seed of orders) {
        const items = seed.items.map(({ productId: _productId, ...item }) => item);
        const totalCents = items.reduce(
          (sum, item) => sum + item.unitPriceCents * item.quantity,
          0,
        );
        this.orders.set(seed.id, {
          order: {
            id: seed.id,
            createdAt: seed.createdAt,
            status: seed.status,
            items,
            totalCents,
            currency: seed.currency,
          },
          userId,
          lines: seed.items.map((item) => ({
            id: item.id,
            productId: item.productId,
            quantity: item.quantity,
          })),
        });
      }
    }
    for (const { owner, ...card } of catalog.giftCards) {
      this.giftCards.push({ card, ownerId: this.seedOwner(owner), redeemedBy: null });
    }
    for (const [email, lines] of Object.entries(catalog.carts)) {
      this.carts.set(
        this.seedOwner(email),
        lines.map((line) => ({ ...line })),
      );
    }
  }

  private seedTickets(now: number): void {
    const uploads = path.join(fixturesDir, "uploads");
    const { tickets } = loadFixture<{ tickets: TicketSeed[] }>("tickets.json", now);
    const fileOwner = new Map<string, string>();
    for (const seed of tickets) {
      for (const name of [...seed.files, ...seed.comments.flatMap((c) => c.files)])
        fileOwner.set(name, seed.id);
      const toPath = (name: string) => `/uploads/tickets/${name}`;
      this.tickets.set(seed.id, {
        ownerId: this.seedOwner(seed.owner),
        projectId: seed.projectId,
        ticket: {
          id: seed.id,
          type: seed.type,
          status: seed.status,
          title: seed.title ?? null,
          description: seed.description,
          files: seed.files.map(toPath),
          createdAt: seed.createdAt,
          updatedAt: seed.updatedAt ?? seed.createdAt,
          comments: seed.comments.map((comment) => {
            const author = this.requireAccount(this.seedOwner(comment.author));
            return {
              id: comment.id,
              ticketId: seed.id,
              authorId: author.id,
              author: { id: author.id, username: author.username, role: author.role },
              content: comment.content,
              files: comment.files.map(toPath),
              internal: comment.internal,
              createdAt: comment.createdAt,
            };
          }),
        },
      });
    }
    for (const name of readdirSync(uploads)) {
      const ticketId = fileOwner.get(name);
      if (!ticketId) continue;
      const target = path.join(this.uploadsDir, name);
      copyFileSync(path.join(uploads, name), target);
      this.files.set(name, { name, path: target, mime: mimeTypeFor(name), ticketId });
    }
  }

  private seedRecruitment(now: number): void {
    const seed = loadFixture<{
      types: (RecruitmentType & { projectId: string })[];
      categories: Record<string, RecruitmentCategory[]>;
      forms: Record<string, FormField[]>;
      applications: ApplicationSeed[];
      sessions: SessionSeed[];
    }>("recruitment.json", now);
    for (const { projectId, ...type } of seed.types) this.types.set(type.id, { type, projectId });
    for (const [typeId, list] of Object.entries(seed.categories)) this.categories.set(typeId, list);
    for (const [typeId, list] of Object.entries(seed.forms)) this.forms.set(typeId, list);
    for (const { owner, ...app } of seed.applications) {
      this.applications.push({
        userId: this.seedOwner(owner),
        app: {
          ...app,
          answers: app.answers as unknown as ApplicationRecord["answers"],
          status: app.status as ApplicationRecord["status"],
        },
      });
    }
    this.sessions = seed.sessions.map((session) => ({
      id: session.id,
      projectId: session.projectId,
      typeId: session.typeId,
      name: session.name,
      description: session.description ?? null,
      startsAt: session.startsAt,
      endsAt: session.endsAt,
      maxSlots: session.maxSlots ?? null,
      categories: session.categories.map((c) => ({
        categoryId: c.categoryId,
        name: c.name,
        maxSlots: c.maxSlots,
        othersConfirmed: c.confirmedCount,
      })),
      participants: [],
    }));
  }

  private seedOwner(email: string): string {
    const account = this.accountByEmail(email);
    if (!account) throw new Error(`fixture names an unknown account: ${email}`);
    return account.id;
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

export function userTopic(userId: string): string {
  return `user:${userId}`;
}

export function ticketTopic(ticketId: string): string {
  return `ticket:${ticketId}`;
}

export function queueTopic(serverId: string): string {
  return `queue:${serverId}`;
}
