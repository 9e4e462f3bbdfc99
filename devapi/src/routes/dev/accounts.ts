// The staff's side of accounts: one-time codes, roles, bans, the whitelist, linked services, warnings.
import type { FastifyInstance } from "fastify";
import { isoNow, type Context } from "../../context.ts";
import { Checker } from "../../http.ts";
import { newId } from "../../secrets.ts";
import type { Account } from "../../state/accounts.ts";
import { userTopic } from "../../state/topics.ts";
import { accountNamed } from "./lookups.ts";

export function registerDevAccountRoutes(app: FastifyInstance, ctx: Context): void {
  const { state } = ctx;

  app.get("/__dev/codes", async (req) => {
    const check = new Checker(req.query, "query");
    const email = check.text("email", { trim: true, max: 254 });
    const kind = check.oneOf("kind", ["verification", "reset"] as const);
    check.done();
    const matches = state.issuedCodes.filter(
      (c) =>
        (!email || c.email.toLowerCase() === email.toLowerCase()) && (!kind || c.kind === kind),
    );
    return { last: matches[0] ?? null, codes: matches };
  });

  app.post("/__dev/permissions", async (req) => {
    const check = new Checker(req.body);
    const who = check.text("user", { required: true, max: 254 });
    const role = check.oneOf(
      "role",
      ["PLAYER", "STAFF", "MODERATOR", "ADMIN", "SUPERADMIN"] as const,
      { required: true },
    );
    check.done();
    const target = accountNamed(state, who);
    target.role = role as string;
    state.activity(target.id, "USER_ROLE_UPDATED", `Rôle : ${role}.`);
    state.hub.publish(userTopic(target.id), "permissions", { type: "USER_ROLE_UPDATED", role });
    return state.userRecord(target);
  });

  app.post<{ Params: { user: string } }>("/__dev/users/:user/ban", async (req) => {
    const target = accountNamed(state, req.params.user);
    const check = new Checker(req.body);
    const reason = check.text("reason", { max: 500 });
    const issuedBy = check.text("issuedBy", { max: 100 }) ?? "Staff";
    const hours = check.int("hours", { min: 1, max: 24 * 3650 });
    check.done();
    target.ban = {
      reason: reason ?? null,
      issuedBy,
      expiresAt: hours ? new Date(state.now() + hours * 3600000).toISOString() : null,
    };
    target.hasContestedBan = false;
    state.activity(target.id, "USER_BANNED", reason ?? "Ban appliqué.");
    return state.userRecord(target);
  });

  app.post<{ Params: { user: string } }>("/__dev/users/:user/unban", async (req) => {
    const target = accountNamed(state, req.params.user);
    target.ban = null;
    target.hasContestedBan = false;
    state.activity(target.id, "USER_UNBANNED", "Ban levé.");
    return state.userRecord(target);
  });

  app.post<{ Params: { user: string } }>("/__dev/users/:user/whitelist", async (req) => {
    const target = accountNamed(state, req.params.user);
    const check = new Checker(req.body);
    const status = check.oneOf("status", ["accepted", "pending", "refused", "none"] as const, {
      required: true,
    });
    const note = check.text("note", { max: 2000 });
    check.done();
    const revoked = target.whitelistStatus === "accepted" && status !== "accepted";
    target.whitelistStatus = status as Account["whitelistStatus"];
    if (note !== undefined) target.whitelistReviewNote = note;
    if (revoked) {
      state.activity(target.id, "WHITELIST_REVOKED", note ?? "Whitelist retirée.");
      state.notify(
        target.id,
        "WHITELIST_REVOKED",
        { fr: "Whitelist retirée", en: "Whitelist revoked" },
        {
          fr: note ?? "Votre whitelist a été retirée.",
          en: note ?? "Your whitelist has been revoked.",
        },
      );
    } else if (status === "accepted") {
      state.notify(
        target.id,
        "WHITELIST_ACCEPTED",
        { fr: "Whitelist acceptée", en: "Whitelist accepted" },
        { fr: "Votre whitelist a été acceptée.", en: "Your whitelist has been accepted." },
      );
    }
    return state.userRecord(target);
  });

  app.post<{ Params: { user: string } }>("/__dev/users/:user/unlink", async (req) => {
    const target = accountNamed(state, req.params.user);
    const check = new Checker(req.body);
    const service = check.oneOf("service", ["discord", "steam"] as const, { required: true });
    check.done();
    if (service === "discord") {
      Object.assign(target, { discordId: null, discordUsername: null, discordAvatar: null });
      state.activity(target.id, "USER_DISCORD_UNLINKED", "Compte Discord délié par le staff.");
    } else {
      Object.assign(target, { steamId: null, steamUsername: null });
      state.activity(target.id, "USER_STEAM_UNLINKED", "Compte Steam délié par le staff.");
    }
    return state.userRecord(target);
  });

  app.post<{ Params: { user: string } }>("/__dev/users/:user/warnings", async (req) => {
    const target = accountNamed(state, req.params.user);
    const check = new Checker(req.body);
    const reason = check.text("reason", { required: true, max: 500 });
    const issuedBy = check.text("issuedBy", { max: 100 }) ?? "Staff";
    check.done();
    const warning = {
      id: newId("wrn"),
      reason: reason as string,
      issuedBy,
      createdAt: isoNow(ctx),
    };
    target.warnings.unshift(warning);
    state.activity(target.id, "USER_WARNING_ADDED", reason as string);
    return warning;
  });
}
