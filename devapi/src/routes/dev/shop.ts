// The staff's side of the shop: credits granted by hand.
import type { FastifyInstance } from "fastify";
import type { Context } from "../../context.ts";
import { Checker } from "../../http.ts";
import { grantCredits } from "../../shop.ts";
import { accountNamed } from "./lookups.ts";

export function registerDevShopRoutes(app: FastifyInstance, ctx: Context): void {
  const { state } = ctx;

  app.post("/__dev/credits", async (req) => {
    const check = new Checker(req.body);
    const who = check.text("user", { required: true, max: 254 });
    const amount = check.int("amount", { required: true, min: 1, max: 1000000 });
    const reason = check.text("reason", { trim: true, max: 200 }) || "geste du staff";
    check.done();
    const target = accountNamed(state, who);
    grantCredits(state, target, amount as number, reason);
    return { userId: target.id, creditBalance: target.creditBalance };
  });
}
