// The site state every signed-in launcher follows: maintenance, forced update, announcement, and bare site events.
import type { FastifyInstance } from "fastify";
import type { Context } from "../../context.ts";
import { Checker } from "../../http.ts";
import { isVersion } from "../../versions.ts";

export function registerDevSiteRoutes(app: FastifyInstance, ctx: Context): void {
  const { state } = ctx;

  app.post("/__dev/site-event", async (req) => {
    const check = new Checker(req.body);
    const type = check.text("type", { trim: true, max: 64 }) || "SITE_ANNOUNCEMENT_UPDATED";
    check.done();
    state.siteChanged(type);
    return { ok: true };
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
    state.siteChanged("SITE_MAINTENANCE_UPDATED");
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
    state.siteChanged(enabled ? "FORCE_UPDATE_ENABLED" : "FORCE_UPDATE_DISABLED");
    return state.site;
  });

  app.post("/__dev/site/announcement", async (req) => {
    const check = new Checker(req.body);
    const clear = check.bool("clear") ?? false;
    const title = check.text("title", { max: 200 });
    const message = check.text("message", { max: 2000 });
    check.done();
    state.site.announcement = clear ? null : { title: title ?? null, message: message ?? null };
    state.siteChanged("SITE_ANNOUNCEMENT_UPDATED");
    return state.site;
  });
}
