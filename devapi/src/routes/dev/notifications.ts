// Notifications sent by hand to one account.
import type { FastifyInstance } from "fastify";
import type { Context } from "../../context.ts";
import { Checker } from "../../http.ts";
import { accountNamed } from "./lookups.ts";

export function registerDevNotificationRoutes(app: FastifyInstance, ctx: Context): void {
  const { state } = ctx;

  app.post("/__dev/notifications", async (req) => {
    const check = new Checker(req.body);
    const who = check.text("user", { required: true, max: 254 });
    const type = check.text("type", { trim: true, max: 64 }) || "SITE_ANNOUNCEMENT_UPDATED";
    const title = check.text("title", { required: true, max: 200 });
    const message = check.text("message", { required: true, max: 2000 });
    check.done();
    const target = accountNamed(state, who);
    return state.notify(
      target.id,
      type,
      { fr: title as string, en: title as string },
      { fr: message as string, en: message as string },
    );
  });
}
