// Reading the seed files in fixtures/. Dates in them may be written relative to the start of the server
// ("now-3d", "now+26h", "now+27h30m") so that bans, sessions and histories stay believable whenever it runs.
import { readFileSync } from "node:fs";
import path from "node:path";

export const devapiRoot = path.resolve(import.meta.dirname, "..");
export const fixturesDir = path.join(devapiRoot, "fixtures");

const UNIT_MS: Record<string, number> = { d: 86400000, h: 3600000, m: 60000, s: 1000 };

/** Resolves "now±<n><unit>…" against `now`; any other text is returned unchanged. */
export function resolveDate(value: string, now: number): string {
  const match = /^now(?:([+-])((?:\d+[dhms])+))?$/.exec(value);
  if (!match) return value;
  let offset = 0;
  for (const [, amount, unit] of (match[2] ?? "").matchAll(/(\d+)([dhms])/g)) {
    offset += Number(amount) * (UNIT_MS[unit as string] ?? 0);
  }
  return new Date(now + (match[1] === "-" ? -offset : offset)).toISOString();
}

/** Walks a parsed fixture and resolves every relative date text in it. */
function resolveDates(value: unknown, now: number): unknown {
  if (typeof value === "string") return resolveDate(value, now);
  if (Array.isArray(value)) return value.map((item) => resolveDates(item, now));
  if (value && typeof value === "object") {
    return Object.fromEntries(
      Object.entries(value).map(([key, item]) => [key, resolveDates(item, now)]),
    );
  }
  return value;
}

export function loadFixture<T>(name: string, now: number): T {
  const raw = JSON.parse(readFileSync(path.join(fixturesDir, name), "utf8")) as unknown;
  return resolveDates(raw, now) as T;
}

// Shapes of the seed files, as written by hand; owners are named by e-mail to keep the files readable.

export interface AccountSeed {
  id: string;
  username: string;
  email: string;
  password: string;
  role: string;
  discordId?: string;
  discordUsername?: string;
  discordAvatar?: string;
  steamId?: string;
  steamUsername?: string;
  whitelistStatus: "accepted" | "pending" | "refused" | "none";
  whitelistReviewNote?: string;
  locale?: "fr" | "en";
  emailVerified: boolean;
  creditBalance: number;
  activeProjectId?: string;
  ban?: { reason?: string; issuedBy: string; expiresAt?: string };
  hasContestedBan?: boolean;
  warnings?: { id: string; reason: string; issuedBy: string; createdAt: string }[];
  events?: { id: string; action: string; message: string; createdAt: string }[];
}

export interface ServerSeed {
  id: string;
  projectId: string;
  online: boolean;
  players: number;
  maxPlayers: number;
  ping: number;
  host: string;
  port: number;
  /** Players of the community already waiting, ahead of anyone who joins. */
  waitingOthers: number;
}

export interface ProductSeed {
  id: string;
  type: "CREDIT_PACK" | "GIFT_CARD" | "FAST_PASS";
  name: string;
  description?: string;
  creditAmount: number;
  priceCents: number;
  currency?: string;
  duration?: string;
  metadata?: Record<string, unknown>;
  /** How long a bought Fast Pass lasts. */
  fastPassDays?: number;
}

export interface OrderSeed {
  id: string;
  createdAt: string;
  status: string;
  items: {
    id: string;
    productId: string;
    snapshotName: string;
    quantity: number;
    unitPriceCents: number;
  }[];
  currency: string;
}

export interface GiftCardSeed {
  id: string;
  owner: string;
  code: string;
  createdAt: string;
  status: string;
  initialCredits: number;
  remainingCredits: number;
  message?: string;
}

export interface TicketSeed {
  id: string;
  owner: string;
  projectId: string;
  type: string;
  status: string;
  title?: string;
  description: string;
  files: string[];
  createdAt: string;
  updatedAt?: string;
  comments: {
    id: string;
    author: string;
    content: string;
    files: string[];
    internal: boolean;
    createdAt: string;
  }[];
}

export interface ApplicationSeed {
  id: string;
  owner: string;
  typeId: string;
  categoryId: string | null;
  status: string;
  answers: Record<string, unknown>[];
  playerMessage?: string;
  reapplyAt?: string;
  createdAt: string;
}

export interface SessionSeed {
  id: string;
  projectId: string;
  typeId: string;
  name: string;
  description?: string;
  startsAt: string;
  endsAt: string;
  maxSlots?: number;
  categories: { categoryId: string; name: string; maxSlots: number; confirmedCount: number }[];
}
