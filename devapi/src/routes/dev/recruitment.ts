// The staff's side of recruitment: decisions on applications and on session participants.
import type { FastifyInstance } from "fastify";
import type { ApplicationStatus } from "../../../../ui/core/api/records.ts";
import type { Context } from "../../context.ts";
import { Checker, fail, notFound } from "../../http.ts";
import { moveApplication, PARTICIPATION_STATUSES, staffMoves } from "../../recruitment.ts";
import { accountNamed } from "./lookups.ts";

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

export function registerDevRecruitmentRoutes(app: FastifyInstance, ctx: Context): void {
  const { state } = ctx;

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
    const target = accountNamed(state, who);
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
}
