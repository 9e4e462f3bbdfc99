// What every route module receives: the state, the server's own origin and the console.
import type { FastifyRequest } from "fastify";
import { fail } from "./http.ts";
import type { State } from "./state.ts";
import type { Account } from "./state/accounts.ts";
import type { Traffic } from "./traffic.ts";

export interface Context {
  state: State;
  /** Outage switch and request log of the web API, for the control surface. */
  traffic: Traffic;
  /** "http://127.0.0.1:PORT", known once the server listens; used for the addresses the server hands out. */
  origin(): string;
  /** The console of the person running the stand-in: one-time codes and staff-side happenings go here. */
  print(line: string): void;
  /** Where packages built by `make package` are taken from when the control surface publishes one. */
  builtPackagesDir: string;
}

/** The bearer token of a request: the Authorization header, or for the queue stream the `token` query. */
export function bearerOf(req: FastifyRequest, allowQuery = false): string | null {
  const header = req.headers.authorization;
  const match = typeof header === "string" ? /^Bearer\s+(\S+)\s*$/i.exec(header) : null;
  if (match?.[1]) return match[1];
  if (allowQuery) {
    const query = req.query as Record<string, unknown> | undefined;
    const token = query?.token;
    if (typeof token === "string" && token !== "") return token;
  }
  return null;
}

export function requireAccount(ctx: Context, req: FastifyRequest, allowQuery = false): Account {
  const token = bearerOf(req, allowQuery);
  if (!token) throw fail(401, "Authentification requise.", "Authentication required.");
  const account = ctx.state.accountForToken(token);
  if (!account) throw fail(401, "Session invalide ou expirée.", "Invalid or expired session.");
  return account;
}

export function requireStaffAccount(ctx: Context, req: FastifyRequest): Account {
  const account = requireAccount(ctx, req);
  if (!ctx.state.isStaff(account)) throw fail(403, "Réservé au staff.", "Staff only.");
  return account;
}

export function isoNow(ctx: Context): string {
  return new Date(ctx.state.now()).toISOString();
}
