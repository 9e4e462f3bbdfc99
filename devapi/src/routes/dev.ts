// The control surface under /__dev/: the staff's side of every flow, as JSON endpoints for tests and a page
// for people. It has no sign-in because the server listens on loopback only and holds fixture data only.
import { readFileSync } from "node:fs";
import { copyFile, stat } from "node:fs/promises";
import path from "node:path";
import type { FastifyInstance } from "fastify";
import type { ApplicationStatus } from "../../../ui/core/api/records.ts";
import { isoNow, type Context } from "../context.ts";
import { fixturesDir } from "../fixtures.ts";
import { Checker, fail, notFound } from "../http.ts";
import { admitNow, advanceQueue, publishQueue } from "../queue.ts";
import { moveApplication, PARTICIPATION_STATUSES, staffMoves } from "../recruitment.ts";
import { newId } from "../secrets.ts";
import { grantCredits } from "../shop.ts";
import { userTopic, type Account, type GameServer } from "../state.ts";
import { addComment, setTicketStatus, TICKET_STATUSES } from "../tickets.ts";
import { isVersion } from "../versions.ts";
import { serverStatus } from "./play.ts";
import { publishRelease } from "./updates.ts";

const APPLICATION_STATUSES: readonly ApplicationStatus[] = [
  "DRAFT",
  "SUBMITTED",
  "IN_REVIEW",
  "CHANGES_REQUESTED",
  "WRITTEN_VALIDATED",
  "WRITTEN_REFUSED",
  "ACCEPTED",
  "REFUSED",
  "WITHDRAWN",
  "TRANSFERRED",
];

const controlPage = readFileSync(path.join(import.meta.dirname, "dev_page.html"), "utf8");

export function registerDevRoutes(app: FastifyInstance, ctx: Context): void {
  const { state } = ctx;

  /** Accounts are named by id or e-mail address. */
  function account(ref: string | undefined): Account {
    const found = ref ? (state.accounts.get(ref) ?? state.accountByEmail(ref)) : undefined;
    if (!found)
      throw notFound(
        `Compte introuvable : ${ref ?? "(aucun)"}`,
        `Account not found: ${ref ?? "(none)"}`,
      );
    return found;
  }

  function server(ref: string | undefined): GameServer {
    const found = ref ? state.servers.get(ref) : state.servers.values().next().value;
    if (!found)
      throw notFound(
        `Serveur introuvable : ${ref ?? "(aucun)"}`,
        `Server not found: ${ref ?? "(none)"}`,
      );
    return found;
  }

  function notifyAll(type: string): void {
    state.siteChanged(type);
  }

  app.get("/__dev", async (_req, reply) => reply.redirect("/__dev/"));
  app.get("/__dev/", async (_req, reply) =>
    reply.header("content-type", "text/html; charset=utf-8").send(controlPage),
  );

  app.get("/__dev/state", async () => ({
    origin: ctx.origin(),
    accounts: [...state.accounts.values()].map((a) => ({
      ...state.userRecord(a),
      emailVerified: a.emailVerified,
      creditBalance: a.creditBalance,
      fastPass: a.fastPass,
      launcherVersion: a.launcherVersion,
      lastHeartbeatAt: a.lastHeartbeatAt,
      activeProjectId: a.activeProjectId,
    })),
    site: state.site,
    assetsNeedUpdate: state.assetsNeedUpdate,
    servers: [...state.servers.values()].map((s) => ({
      id: s.id,
      projectId: s.projectId,
      ...serverStatus(s),
    })),
    queues: Object.fromEntries(
      [...state.queues].map(([id, q]) => [
        id,
        {
          waiting: q.waiting.map((e) => ({ userId: e.userId, priority: e.priority })),
          admitted: [...q.admitted.keys()],
        },
      ]),
    ),
    tickets: [...state.tickets.values()].map((t) => ({
      id: t.ticket.id,
      ownerId: t.ownerId,
      projectId: t.projectId,
      status: t.ticket.status,
      title: t.ticket.title,
      comments: t.ticket.comments.length,
    })),
    applications: state.applications.map((a) => ({
      id: a.app.id,
      userId: a.userId,
      typeId: a.app.typeId,
      categoryId: a.app.categoryId,
      status: a.app.status,
      createdAt: a.app.createdAt,
    })),
    sessions: state.sessions.map((s) => ({
      id: s.id,
      name: s.name,
      startsAt: s.startsAt,
      participants: s.participants,
    })),
    orders: [...state.orders.values()].map((o) => ({ ...o.order, userId: o.userId })),
    checkouts: [...state.checkouts.values()],
    release: state.release && {
      version: state.release.version,
      platforms: state.release.platforms,
      fileName: state.release.fileName,
    },
  }));

  app.post("/__dev/reset", async () => {
    state.reset();
    ctx.print("[devapi] état réinitialisé depuis les fixtures");
    return { ok: true };
  });

  // ---- the web API as a whole: down or up, what reached it, which streams are open

  app.post("/__dev/outage", async (req) => {
    const check = new Checker(req.body);
    const down = check.bool("down", { required: true });
    check.done();
    ctx.traffic.down = down === true;
    // A stopped service ends its streams; while down, their reconnections are dropped too.
    if (down) state.hub.closeAll();
    ctx.print(`[devapi] API ${down ? "arrêtée" : "rétablie"}`);
    return { ok: true, down: ctx.traffic.down };
  });

  app.post("/__dev/hold", async (req) => {
    const check = new Checker(req.body);
    const held = check.bool("held", { required: true });
    check.done();
    ctx.traffic.hold(held === true);
    ctx.print(`[devapi] requêtes des comptes connectés ${held ? "retenues" : "relâchées"}`);
    return { ok: true, held: ctx.traffic.held };
  });

  app.get("/__dev/requests", async (req) => {
    const check = new Checker(req.query, "query");
    const after = check.int("after", { min: 0 }) ?? 0;
    check.done();
    return ctx.traffic.since(after);
  });

  app.get("/__dev/streams", async () => ({ streams: state.hub.list() }));

  // ---- one-time codes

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

  // ---- queue and servers

  app.get("/__dev/queue", async (req) => {
    const check = new Checker(req.query, "query");
    const id = server(check.text("serverId", { max: 200 })).id;
    check.done();
    const queue = state.queues.get(id);
    return {
      serverId: id,
      waiting: (queue?.waiting ?? []).map((e, i) => ({
        position: i + 1,
        userId: e.userId,
        priority: e.priority,
      })),
      admitted: [...(queue?.admitted ?? new Map()).entries()].map(([userId, a]) => ({
        userId,
        readyExpiresAt: new Date(a.readyExpiresAt).toISOString(),
      })),
    };
  });

  app.post("/__dev/queue/advance", async (req) => {
    const check = new Checker(req.body);
    const id = server(check.text("serverId", { max: 200 })).id;
    const steps = check.int("steps", { min: 1, max: 1000 }) ?? 1;
    check.done();
    advanceQueue(state, id, steps);
    return { ok: true, waiting: state.queues.get(id)?.waiting.length ?? 0 };
  });

  app.post("/__dev/queue/admit", async (req) => {
    const check = new Checker(req.body);
    const id = server(check.text("serverId", { max: 200 })).id;
    const who = check.text("user", { max: 254 });
    check.done();
    if (who === undefined) {
      const head = state.queues.get(id)?.waiting.find((e) => e.userId !== null);
      if (!head?.userId) throw fail(409, "Aucun joueur en attente.", "Nobody is waiting.");
      admitNow(state, id, head.userId);
      return { ok: true, userId: head.userId };
    }
    const target = account(who);
    if (!admitNow(state, id, target.id))
      throw fail(409, "Ce joueur n'est pas dans la file.", "This player is not in the queue.");
    return { ok: true, userId: target.id };
  });

  app.post<{ Params: { id: string } }>("/__dev/servers/:id", async (req) => {
    const target = server(req.params.id);
    const check = new Checker(req.body);
    const online = check.bool("online");
    const players = check.int("players", { min: 0, max: 100000 });
    const maxPlayers = check.int("maxPlayers", { min: 0, max: 100000 });
    check.done();
    if (online !== undefined) target.online = online;
    if (players !== undefined) target.players = players;
    if (maxPlayers !== undefined) target.maxPlayers = maxPlayers;
    publishQueue(state, target.id);
    return serverStatus(target);
  });

  app.post("/__dev/assets", async (req) => {
    const check = new Checker(req.body);
    const needsUpdate = check.bool("needsUpdate", { required: true });
    check.done();
    state.assetsNeedUpdate = needsUpdate as boolean;
    return { needsUpdate: state.assetsNeedUpdate };
  });

  // ---- tickets

  app.post<{ Params: { id: string } }>("/__dev/tickets/:id/reply", async (req) => {
    const entry = state.tickets.get(req.params.id);
    if (!entry) throw notFound("Ticket introuvable.", "Ticket not found.");
    const check = new Checker(req.body);
    const content = check.text("content", { trim: true, max: 5000 }) ?? "";
    const internal = check.bool("internal") ?? false;
    const status = check.oneOf("status", TICKET_STATUSES);
    const author = check.text("author", { max: 254 });
    const files = check.raw("files");
    if (
      files !== undefined &&
      !(Array.isArray(files) && files.every((f) => typeof f === "string"))
    ) {
      check.problem(
        "Le champ « files » doit être une liste de noms.",
        'The field "files" must be a list of names.',
      );
    }
    check.done();
    const staff = author
      ? account(author)
      : [...state.accounts.values()].find((a) => state.isStaff(a));
    if (!staff) throw notFound("Aucun compte staff.", "No staff account.");
    const attachments: string[] = [];
    for (const name of (files as string[] | undefined) ?? []) {
      // Only the fixture pictures and videos can be attached from here, under fresh names.
      if (!/^[A-Za-z0-9_-]+\.(png|mp4)$/.test(name))
        throw fail(400, `Fichier inconnu : ${name}`, `Unknown file: ${name}`);
      const stored = `${newId("upl")}${path.extname(name)}`;
      const target = path.join(state.uploadsDir, stored);
      try {
        await copyFile(path.join(fixturesDir, "uploads", name), target);
      } catch {
        throw fail(400, `Fichier inconnu : ${name}`, `Unknown file: ${name}`);
      }
      state.files.set(stored, {
        name: stored,
        path: target,
        mime: name.endsWith(".png") ? "image/png" : "video/mp4",
        ticketId: entry.ticket.id,
      });
      attachments.push(`/uploads/tickets/${stored}`);
    }
    if (content === "" && attachments.length === 0)
      throw fail(400, "Le message est vide.", "The message is empty.");
    const comment = addComment(state, entry, staff, content, attachments, internal);
    setTicketStatus(state, entry, status ?? (internal ? entry.ticket.status : "PENDING"));
    return { comment, status: entry.ticket.status };
  });

  app.post<{ Params: { id: string } }>("/__dev/tickets/:id/status", async (req) => {
    const entry = state.tickets.get(req.params.id);
    if (!entry) throw notFound("Ticket introuvable.", "Ticket not found.");
    const check = new Checker(req.body);
    const status = check.oneOf("status", TICKET_STATUSES, { required: true });
    check.done();
    setTicketStatus(state, entry, status as string);
    return { id: entry.ticket.id, status: entry.ticket.status, updatedAt: entry.ticket.updatedAt };
  });

  // ---- recruitment

  app.post<{ Params: { id: string } }>("/__dev/applications/:id/status", async (req) => {
    const entry = state.applications.find((a) => a.app.id === req.params.id);
    if (!entry) throw notFound("Candidature introuvable.", "Application not found.");
    const check = new Checker(req.body);
    const status = check.oneOf("status", APPLICATION_STATUSES, { required: true });
    const playerMessage = check.text("playerMessage", { max: 2000 });
    const reapplyInSeconds = check.int("reapplyInSeconds", { min: 0, max: 365 * 86400 });
    check.done();
    const type = state.types.get(entry.app.typeId)?.type;
    const allowed = staffMoves(
      entry.app.status,
      Boolean(type?.requiresSession || type?.effectOnAccept === "GRANT_WHITELIST"),
    );
    if (!allowed.includes(status as ApplicationStatus)) {
      throw fail(
        409,
        `Passage ${entry.app.status} → ${status} impossible (possibles : ${allowed.join(", ") || "aucun"}).`,
        `Cannot go from ${entry.app.status} to ${status} (possible: ${allowed.join(", ") || "none"}).`,
      );
    }
    const reapplyAt =
      reapplyInSeconds !== undefined
        ? new Date(state.now() + reapplyInSeconds * 1000).toISOString()
        : undefined;
    moveApplication(state, entry, status as ApplicationStatus, { playerMessage, reapplyAt });
    ctx.print(`[devapi] candidature ${entry.app.id} → ${status}`);
    return entry.app;
  });

  app.post<{ Params: { id: string } }>("/__dev/sessions/:id/participation", async (req) => {
    const session = state.sessions.find((s) => s.id === req.params.id);
    if (!session) throw notFound("Session introuvable.", "Session not found.");
    const check = new Checker(req.body);
    const who = check.text("user", { required: true, max: 254 });
    const status = check.oneOf("status", PARTICIPATION_STATUSES, { required: true });
    check.done();
    const target = account(who);
    const mine = session.participants.find((p) => p.userId === target.id);
    if (!mine)
      throw fail(
        409,
        "Ce joueur n'est pas inscrit à cette session.",
        "This player is not registered for this session.",
      );
    mine.status = status as string;
    return { userId: target.id, status: mine.status };
  });

  // ---- accounts, credits, notifications, site

  app.post("/__dev/credits", async (req) => {
    const check = new Checker(req.body);
    const who = check.text("user", { required: true, max: 254 });
    const amount = check.int("amount", { required: true, min: 1, max: 1000000 });
    const reason = check.text("reason", { trim: true, max: 200 }) || "geste du staff";
    check.done();
    const target = account(who);
    grantCredits(state, target, amount as number, reason);
    return { userId: target.id, creditBalance: target.creditBalance };
  });

  app.post("/__dev/notifications", async (req) => {
    const check = new Checker(req.body);
    const who = check.text("user", { required: true, max: 254 });
    const type = check.text("type", { trim: true, max: 64 }) || "SITE_ANNOUNCEMENT_UPDATED";
    const title = check.text("title", { required: true, max: 200 });
    const message = check.text("message", { required: true, max: 2000 });
    check.done();
    const target = account(who);
    return state.notify(
      target.id,
      type,
      { fr: title as string, en: title as string },
      { fr: message as string, en: message as string },
    );
  });

  app.post("/__dev/site-event", async (req) => {
    const check = new Checker(req.body);
    const type = check.text("type", { trim: true, max: 64 }) || "SITE_ANNOUNCEMENT_UPDATED";
    check.done();
    notifyAll(type);
    return { ok: true };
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
    const target = account(who);
    target.role = role as string;
    state.activity(target.id, "USER_ROLE_UPDATED", `Rôle : ${role}.`);
    state.hub.publish(userTopic(target.id), "permissions", { type: "USER_ROLE_UPDATED", role });
    return state.userRecord(target);
  });

  app.post("/__dev/site/maintenance", async (req) => {
    const check = new Checker(req.body);
    const enabled = check.bool("enabled", { required: true });
    const title = check.text("title", { max: 200 });
    const message = check.text("message", { max: 2000 });
    check.done();
    state.site.maintenance = {
      ...state.site.maintenance,
      enabled: enabled as boolean,
      ...(title !== undefined ? { title } : {}),
      ...(message !== undefined ? { message } : {}),
    };
    notifyAll("SITE_MAINTENANCE_UPDATED");
    return state.site;
  });

  app.post("/__dev/site/force-update", async (req) => {
    const check = new Checker(req.body);
    const enabled = check.bool("enabled", { required: true });
    const minVersion = check.text("minVersion", { trim: true, max: 64 });
    const message = check.text("message", { max: 2000 });
    if (minVersion !== undefined && !isVersion(minVersion))
      check.problem(`Version invalide : ${minVersion}`, `Invalid version: ${minVersion}`);
    check.done();
    state.site.forceUpdate = {
      ...state.site.forceUpdate,
      enabled: enabled as boolean,
      ...(minVersion !== undefined ? { minVersion } : {}),
      ...(message !== undefined ? { message } : {}),
    };
    notifyAll(enabled ? "FORCE_UPDATE_ENABLED" : "FORCE_UPDATE_DISABLED");
    return state.site;
  });

  app.post("/__dev/site/announcement", async (req) => {
    const check = new Checker(req.body);
    const clear = check.bool("clear") ?? false;
    const title = check.text("title", { max: 200 });
    const message = check.text("message", { max: 2000 });
    check.done();
    state.site.announcement = clear ? null : { title: title ?? null, message: message ?? null };
    notifyAll("SITE_ANNOUNCEMENT_UPDATED");
    return state.site;
  });

  app.post<{ Params: { user: string } }>("/__dev/users/:user/ban", async (req) => {
    const target = account(req.params.user);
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
    const target = account(req.params.user);
    target.ban = null;
    target.hasContestedBan = false;
    state.activity(target.id, "USER_UNBANNED", "Ban levé.");
    return state.userRecord(target);
  });

  app.post<{ Params: { user: string } }>("/__dev/users/:user/whitelist", async (req) => {
    const target = account(req.params.user);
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
    const target = account(req.params.user);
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
    const target = account(req.params.user);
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

  // ---- updates

  app.post("/__dev/updates/publish", async (req) => {
    const check = new Checker(req.body);
    const version = check.text("version", { required: true, trim: true, max: 64 });
    const notes = check.text("notes", { max: 5000 });
    const tamper = check.bool("tamper") ?? false;
    const platforms = check.raw("platforms");
    const builtPackage = check.text("package", { trim: true, max: 200 });
    const bytesPerSecond = check.raw("bytesPerSecond");
    const cutAt = check.raw("cutAt");
    const signedAs = check.text("signedAs", { trim: true, max: 64 });
    if (signedAs !== undefined && !isVersion(signedAs))
      check.problem(`Version invalide : ${signedAs}`, `Invalid version: ${signedAs}`);
    if (cutAt !== undefined && !(typeof cutAt === "number" && cutAt > 0 && cutAt < 1)) {
      check.problem(
        "Le champ « cutAt » doit être une part du fichier entre 0 et 1.",
        'The field "cutAt" must be a share of the file between 0 and 1.',
      );
    }
    if (
      bytesPerSecond !== undefined &&
      !(Number.isInteger(bytesPerSecond) && (bytesPerSecond as number) > 0)
    ) {
      check.problem(
        "Le champ « bytesPerSecond » doit être un entier positif.",
        'The field "bytesPerSecond" must be a positive whole number.',
      );
    }
    if (builtPackage !== undefined && !/^[A-Za-z0-9][A-Za-z0-9._-]*$/.test(builtPackage)) {
      check.problem(
        `Nom de paquet invalide : ${builtPackage}`,
        `Invalid package name: ${builtPackage}`,
      );
    }
    if (version !== undefined && !isVersion(version))
      check.problem(`Version invalide : ${version}`, `Invalid version: ${version}`);
    if (
      platforms !== undefined &&
      !(
        Array.isArray(platforms) &&
        platforms.length > 0 &&
        platforms.every((p) => typeof p === "string" && /^[a-z0-9_]+-[a-z0-9_]+$/.test(p))
      )
    ) {
      check.problem(
        'Le champ « platforms » doit être une liste comme ["windows-x86_64"].',
        'The field "platforms" must be a list such as ["windows-x86_64"].',
      );
    }
    check.done();
    let sourcePath: string | undefined;
    if (builtPackage !== undefined) {
      sourcePath = path.join(ctx.builtPackagesDir, builtPackage);
      if (
        !(await stat(sourcePath).then(
          (s) => s.isFile(),
          () => false,
        ))
      ) {
        throw notFound(
          `Paquet introuvable dans out/packages : ${builtPackage}`,
          `Package not found in out/packages: ${builtPackage}`,
        );
      }
    }
    const release = await publishRelease(ctx, {
      version: version as string,
      notes,
      tamper,
      platforms: platforms as string[] | undefined,
      sourcePath,
      bytesPerSecond: bytesPerSecond as number | undefined,
      cutAt: cutAt as number | undefined,
      signedAs,
    });
    return {
      version: release.version,
      platforms: release.platforms,
      fileName: release.fileName,
      pubDate: release.pubDate,
      signature: release.signature,
    };
  });

  app.delete("/__dev/updates", async () => {
    state.release = null;
    return { ok: true };
  });
}
