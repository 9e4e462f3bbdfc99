// The control surface under /__dev/: the staff's side of every flow, as JSON endpoints for tests and a page
// for people. It has no sign-in because the server listens on loopback only and holds fixture data only.
// Each domain's endpoints live in dev/; here are the page, the whole world at a glance and its reset.
import { readFileSync } from "node:fs";
import path from "node:path";
import type { FastifyInstance } from "fastify";
import type { Context } from "../context.ts";
import { registerDevAccountRoutes } from "./dev/accounts.ts";
import { registerDevNotificationRoutes } from "./dev/notifications.ts";
import { registerDevPlayRoutes } from "./dev/play.ts";
import { registerDevRecruitmentRoutes } from "./dev/recruitment.ts";
import { registerDevServiceRoutes } from "./dev/service.ts";
import { registerDevShopRoutes } from "./dev/shop.ts";
import { registerDevSiteRoutes } from "./dev/site.ts";
import { registerDevTicketRoutes } from "./dev/tickets.ts";
import { registerDevUpdateRoutes } from "./dev/updates.ts";
import { serverStatus } from "./play.ts";

const controlPage = readFileSync(path.join(import.meta.dirname, "dev_page.html"), "utf8");

export function registerDevRoutes(app: FastifyInstance, ctx: Context): void {
  const { state } = ctx;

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

  registerDevServiceRoutes(app, ctx);
  registerDevAccountRoutes(app, ctx);
  registerDevPlayRoutes(app, ctx);
  registerDevTicketRoutes(app, ctx);
  registerDevRecruitmentRoutes(app, ctx);
  registerDevShopRoutes(app, ctx);
  registerDevNotificationRoutes(app, ctx);
  registerDevSiteRoutes(app, ctx);
  registerDevUpdateRoutes(app, ctx);
}
