// Playing: site state, game servers, the queue and its stream, projects, patch notes and rules.
import type { FastifyInstance, FastifyRequest } from "fastify";
import type {
  AssetManifest,
  LauncherActiveProject,
  OkReply,
  PatchNote,
  ProjectRecord,
  QueueRecord,
  RulesDocument,
  ServerStatus,
  SiteState,
} from "../../../ui/core/api/records.ts";
import { requireAccount, type Context } from "../context.ts";
import { loadFixture } from "../fixtures.ts";
import { Checker, fail, notFound, requireQueryText } from "../http.ts";
import { joinQueue, leaveQueue, queueRecord } from "../queue.ts";
import type { Account } from "../state/accounts.ts";
import type { GameServer } from "../state/play.ts";
import { queueTopic } from "../state/topics.ts";
import { compareVersions } from "../versions.ts";

export function registerPlayRoutes(app: FastifyInstance, ctx: Context): void {
  const { state } = ctx;
  // Patch notes and rules are read-only content: loaded once, with dates relative to the start.
  const started = state.now();
  const patchnotes = loadFixture<{ patchnotes: Record<string, PatchNote[]> }>(
    "patchnotes.json",
    started,
  ).patchnotes;
  const rules = loadFixture<{ rules: Record<string, RulesDocument> }>("rules.json", started).rules;

  app.get("/site/state", async (req): Promise<SiteState> => {
    requireAccount(ctx, req);
    return state.site;
  });

  app.get("/servers/status", async (req): Promise<ServerStatus> => {
    requireAccount(ctx, req);
    const check = new Checker(req.query, "query");
    const id = check.text("id", { max: 200 });
    check.done();
    const server = id ? state.servers.get(id) : state.servers.values().next().value;
    if (!server) throw notFound("Serveur de jeu introuvable.", "Game server not found.");
    return serverStatus(server);
  });

  app.get("/assets/manifest", async (req): Promise<AssetManifest> => {
    requireAccount(ctx, req);
    return { needsUpdate: state.assetsNeedUpdate };
  });

  app.post("/queue/join", async (req): Promise<QueueRecord> => {
    const account = requireAccount(ctx, req);
    const server = serverFromQuery(req);
    const project = state.projects.find((p) => p.id === server.projectId);
    refuseQueue(account, server, project);
    ctx.print(`[devapi] ${account.email} rejoint la file de ${server.id}`);
    return joinQueue(state, server.id, account);
  });

  app.get("/queue/status", async (req): Promise<QueueRecord> => {
    const account = requireAccount(ctx, req);
    return queueRecord(state, serverFromQuery(req).id, account.id);
  });

  app.delete("/queue/leave", async (req): Promise<OkReply> => {
    const account = requireAccount(ctx, req);
    leaveQueue(state, serverFromQuery(req).id, account.id);
    return { ok: true };
  });

  // The launcher opens this stream without custom headers, so the token travels in the query.
  app.get("/queue/stream", async (req, reply) => {
    const account = requireAccount(ctx, req, true);
    const server = serverFromQuery(req);
    const stream = state.hub.open(req, reply, account.id, [queueTopic(server.id)]);
    stream.send("queue", queueRecord(state, server.id, account.id));
  });

  app.get("/projects/published", async (req): Promise<ProjectRecord[]> => {
    const account = requireAccount(ctx, req);
    return state.projects.map((project) => projectFor(project, account));
  });

  app.get("/projects/launcher-active", async (req): Promise<LauncherActiveProject> => {
    const account = requireAccount(ctx, req);
    return { projectId: account.activeProjectId };
  });

  app.patch("/projects/launcher-active", async (req): Promise<LauncherActiveProject> => {
    const account = requireAccount(ctx, req);
    const check = new Checker(req.body);
    const projectId = check.text("projectId", { required: true, max: 200 });
    check.done();
    if (!state.projects.some((p) => p.id === projectId))
      throw notFound("Projet introuvable.", "Project not found.");
    account.activeProjectId = projectId as string;
    return { projectId: account.activeProjectId };
  });

  app.get("/patchnotes", async (req): Promise<PatchNote[]> => {
    requireAccount(ctx, req);
    const projectId = projectFromQuery(req);
    return [...(patchnotes[projectId] ?? [])].sort((a, b) =>
      b.createdAt.localeCompare(a.createdAt),
    );
  });

  app.get("/rules", async (req): Promise<RulesDocument> => {
    requireAccount(ctx, req);
    return rules[projectFromQuery(req)] ?? { categories: [] };
  });

  function serverFromQuery(req: FastifyRequest): GameServer {
    const serverId = requireQueryText(req, "serverId");
    const server = state.servers.get(serverId);
    if (!server) throw notFound("Serveur de jeu introuvable.", "Game server not found.");
    return server;
  }

  function projectFromQuery(req: FastifyRequest): string {
    const projectId = requireQueryText(req, "projectId");
    if (!state.projects.some((p) => p.id === projectId))
      throw notFound("Projet introuvable.", "Project not found.");
    return projectId;
  }

  /** The queue lets in only players the play gate would let through. */
  function refuseQueue(
    account: Account,
    server: GameServer,
    project: ProjectRecord | undefined,
  ): void {
    if (state.activeBan(account))
      throw fail(403, "Votre compte est banni.", "Your account is banned.");
    if (!account.discordId || !account.steamId) {
      throw fail(
        403,
        "Liez vos comptes Discord et Steam avant de jouer.",
        "Link your Discord and Steam accounts before playing.",
      );
    }
    if (state.site.maintenance?.enabled)
      throw fail(503, "Le serveur est en maintenance.", "The server is under maintenance.");
    const force = state.site.forceUpdate;
    if (
      force?.enabled &&
      force.minVersion &&
      account.launcherVersion &&
      compareVersions(account.launcherVersion, force.minVersion) < 0
    ) {
      throw fail(
        426,
        "Mettez le launcher à jour pour rejoindre le serveur.",
        "Update the launcher to join the server.",
      );
    }
    if (!server.online) throw fail(409, "Le serveur est hors ligne.", "The server is offline.");
    if (project && requiresWhitelist(project) && account.whitelistStatus !== "accepted") {
      throw fail(
        403,
        "Votre whitelist n'est pas acceptée pour ce projet.",
        "Your whitelist is not accepted for this project.",
      );
    }
  }
}

export function serverStatus(server: GameServer): ServerStatus {
  return {
    online: server.online,
    players: server.players,
    maxPlayers: server.maxPlayers,
    ping: server.ping,
    host: server.host,
    port: server.port,
  };
}

function requiresWhitelist(project: ProjectRecord): boolean {
  return project.capabilities.includes("WHITELIST") || project.capabilities.includes("RECRUITMENT");
}

/** A project as one player sees it: the whitelist status is theirs, and only where the project has a whitelist. */
function projectFor(project: ProjectRecord, account: Account): ProjectRecord {
  return requiresWhitelist(project)
    ? { ...project, whitelistStatus: account.whitelistStatus }
    : { ...project };
}
