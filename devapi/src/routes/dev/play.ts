// The staff's side of play: the servers, their queues and the game's assets.
import type { FastifyInstance } from "fastify";
import type { Context } from "../../context.ts";
import { Checker, fail } from "../../http.ts";
import { admitNow, advanceQueue, publishQueue } from "../../queue.ts";
import { serverStatus } from "../play.ts";
import { accountNamed, serverNamed } from "./lookups.ts";

export function registerDevPlayRoutes(app: FastifyInstance, ctx: Context): void {
  const { state } = ctx;

  app.get("/__dev/queue", async (req) => {
    const check = new Checker(req.query, "query");
    const id = serverNamed(state, check.text("serverId", { max: 200 })).id;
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
    const id = serverNamed(state, check.text("serverId", { max: 200 })).id;
    const steps = check.int("steps", { min: 1, max: 1000 }) ?? 1;
    check.done();
    advanceQueue(state, id, steps);
    return { ok: true, waiting: state.queues.get(id)?.waiting.length ?? 0 };
  });

  app.post("/__dev/queue/admit", async (req) => {
    const check = new Checker(req.body);
    const id = serverNamed(state, check.text("serverId", { max: 200 })).id;
    const who = check.text("user", { max: 254 });
    check.done();
    if (who === undefined) {
      const head = state.queues.get(id)?.waiting.find((e) => e.userId !== null);
      if (!head?.userId) throw fail(409, "Aucun joueur en attente.", "Nobody is waiting.");
      admitNow(state, id, head.userId);
      return { ok: true, userId: head.userId };
    }
    const target = accountNamed(state, who);
    if (!admitNow(state, id, target.id))
      throw fail(409, "Ce joueur n'est pas dans la file.", "This player is not in the queue.");
    return { ok: true, userId: target.id };
  });

  app.post<{ Params: { id: string } }>("/__dev/servers/:id", async (req) => {
    const target = serverNamed(state, req.params.id);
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
}
