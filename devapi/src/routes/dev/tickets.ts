// The staff's side of tickets: replies (with the fixtures' pictures and videos) and status changes.
import { copyFile } from "node:fs/promises";
import path from "node:path";
import type { FastifyInstance } from "fastify";
import type { Context } from "../../context.ts";
import { fixturesDir } from "../../fixtures.ts";
import { Checker, fail, notFound } from "../../http.ts";
import { newId } from "../../secrets.ts";
import { addComment, setTicketStatus, TICKET_STATUSES } from "../../tickets.ts";
import { accountNamed } from "./lookups.ts";

export function registerDevTicketRoutes(app: FastifyInstance, ctx: Context): void {
  const { state } = ctx;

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
      ? accountNamed(state, author)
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
}
