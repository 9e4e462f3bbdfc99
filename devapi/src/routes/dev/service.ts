// The web API as a whole: down or up, held, what reached it, which streams are open.
import type { FastifyInstance } from "fastify";
import type { Context } from "../../context.ts";
import { Checker } from "../../http.ts";

export function registerDevServiceRoutes(app: FastifyInstance, ctx: Context): void {
  const { state } = ctx;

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
}
