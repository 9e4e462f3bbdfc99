// The notification list and the user event stream.
import type { FastifyInstance } from "fastify";
import type { NotificationList } from "../../../ui/core/api/records.ts";
import { isoNow, requireAccount, type Context } from "../context.ts";
import { userTopic } from "../state/topics.ts";

export function registerNotificationRoutes(app: FastifyInstance, ctx: Context): void {
  const { state } = ctx;

  function list(userId: string): NotificationList {
    const items = state.notifications.get(userId) ?? [];
    return { unread: items.filter((n) => !n.readAt).length, items };
  }

  app.get("/notifications", async (req): Promise<NotificationList> =>
    list(requireAccount(ctx, req).id),
  );

  app.patch("/notifications/read-all", async (req): Promise<NotificationList> => {
    const account = requireAccount(ctx, req);
    const now = isoNow(ctx);
    for (const item of state.notifications.get(account.id) ?? []) item.readAt ??= now;
    return list(account.id);
  });

  app.delete("/notifications", async (req): Promise<NotificationList> => {
    const account = requireAccount(ctx, req);
    state.notifications.set(account.id, []);
    return list(account.id);
  });

  app.get("/notifications/events", async (req, reply) => {
    const account = requireAccount(ctx, req);
    state.hub.open(req, reply, account.id, [userTopic(account.id)]);
  });
}
