// Support tickets: the player's list, creation with attachments, the conversation, replies, the live
// ticket stream and attachment downloads.
import { createReadStream } from "node:fs";
import { rm } from "node:fs/promises";
import type { FastifyInstance, FastifyRequest } from "fastify";
import type { Ticket, TicketComment } from "../../../ui/core/api/records.ts";
import { isoNow, requireAccount, type Context } from "../context.ts";
import { fail, HttpError, notFound, requireQueryText, text } from "../http.ts";
import { newId } from "../secrets.ts";
import type { Account } from "../state/accounts.ts";
import type { TicketState } from "../state/tickets.ts";
import { ticketTopic } from "../state/topics.ts";
import { addComment, isClosed, setTicketStatus, TICKET_TYPES, ticketFor } from "../tickets.ts";
import { readMultipart, type MultipartBody } from "../uploads.ts";

const SAFE_FILE_NAME = /^[A-Za-z0-9_-]{1,80}\.(png|jpe?g|gif|webp|mp4|webm|mov)$/;

export function registerTicketRoutes(app: FastifyInstance, ctx: Context): void {
  const { state } = ctx;

  function projectFromQuery(req: FastifyRequest): string {
    const projectId = requireQueryText(req, "projectId");
    if (!state.projects.some((p) => p.id === projectId))
      throw notFound("Projet introuvable.", "Project not found.");
    return projectId;
  }

  /** The ticket if the reader may open it in that project: its owner, or any staff member. */
  function ticketFromRequest(
    req: FastifyRequest<{ Params: { id: string } }>,
    account: Account,
  ): TicketState {
    const projectId = projectFromQuery(req);
    const entry = state.tickets.get(req.params.id);
    if (
      !entry ||
      entry.projectId !== projectId ||
      (entry.ownerId !== account.id && !state.isStaff(account))
    ) {
      throw notFound("Ticket introuvable.", "Ticket not found.");
    }
    return entry;
  }

  function register(files: MultipartBody["files"], ticketId: string): string[] {
    for (const file of files)
      state.files.set(file.name, { name: file.name, path: file.path, mime: file.mime, ticketId });
    return files.map((file) => `/uploads/tickets/${file.name}`);
  }

  async function discard(body: MultipartBody): Promise<void> {
    await Promise.all(body.files.map((f) => rm(f.path, { force: true })));
  }

  app.get("/tickets/mine", async (req): Promise<Ticket[]> => {
    const account = requireAccount(ctx, req);
    const projectId = projectFromQuery(req);
    return [...state.tickets.values()]
      .filter((t) => t.ownerId === account.id && t.projectId === projectId)
      .sort((a, b) => b.ticket.createdAt.localeCompare(a.ticket.createdAt))
      .map((t) => ticketFor(state, t, account));
  });

  app.post("/tickets", async (req, reply): Promise<Ticket> => {
    const account = requireAccount(ctx, req);
    const projectId = projectFromQuery(req);
    const body = await readMultipart(req, state.uploadsDir);
    const type = body.fields.type ?? "";
    const description = body.fields.description ?? "";
    const title = (body.fields.title ?? "").trim();
    const problems: [string, string][] = [];
    if (!(TICKET_TYPES as readonly string[]).includes(type)) {
      problems.push([
        `Type de ticket inconnu : ${type || "(vide)"}`,
        `Unknown ticket type: ${type || "(empty)"}`,
      ]);
    }
    if (description.length < 10) {
      problems.push([
        "Le message doit contenir au moins 10 caractères.",
        "The message must hold at least 10 characters.",
      ]);
    }
    if (title.length > 120)
      problems.push([
        "Le titre doit contenir au plus 120 caractères.",
        "The title must hold at most 120 characters.",
      ]);
    if (problems.length > 0) {
      await discard(body);
      throw new HttpError(
        400,
        problems.map(([fr, en]) => text(fr, en)),
      );
    }
    const id = newId("tkt");
    const now = isoNow(ctx);
    const entry: TicketState = {
      ownerId: account.id,
      projectId,
      ticket: {
        id,
        type,
        status: "OPEN",
        title: title || null,
        description,
        files: register(body.files, id),
        comments: [],
        createdAt: now,
        updatedAt: now,
      },
    };
    state.tickets.set(id, entry);
    state.activity(account.id, "TICKET_CREATED", `Ticket #${id.slice(-6).toUpperCase()} créé.`);
    ctx.print(`[devapi] ticket ${id} créé par ${account.email}`);
    reply.code(201);
    return ticketFor(state, entry, account);
  });

  app.get<{ Params: { id: string } }>("/tickets/:id", async (req): Promise<Ticket> => {
    const account = requireAccount(ctx, req);
    return ticketFor(state, ticketFromRequest(req, account), account);
  });

  app.post<{ Params: { id: string } }>(
    "/tickets/:id/comment",
    async (req, reply): Promise<TicketComment> => {
      const account = requireAccount(ctx, req);
      const entry = ticketFromRequest(req, account);
      const body = await readMultipart(req, state.uploadsDir);
      const content = (body.fields.content ?? "").trim();
      const internal = body.fields.internal === "true";
      const refusal = isClosed(entry.ticket.status)
        ? fail(409, "Ce ticket est fermé.", "This ticket is closed.")
        : internal && !state.isStaff(account)
          ? fail(
              403,
              "Seul le staff peut écrire un commentaire interne.",
              "Only the staff may write an internal comment.",
            )
          : content === "" && body.files.length === 0
            ? fail(400, "Le message est vide.", "The message is empty.")
            : content.length > 5000
              ? fail(
                  400,
                  "Le message doit contenir au plus 5000 caractères.",
                  "The message must hold at most 5000 characters.",
                )
              : null;
      if (refusal) {
        await discard(body);
        throw refusal;
      }
      const comment = addComment(
        state,
        entry,
        account,
        content,
        register(body.files, entry.ticket.id),
        internal,
      );
      // A player's answer puts the ticket back in the staff's hands.
      if (account.id === entry.ownerId && entry.ticket.status === "PENDING")
        setTicketStatus(state, entry, "OPEN");
      state.activity(
        entry.ownerId,
        "TICKET_COMMENT_ADDED",
        `Message ajouté au ticket #${entry.ticket.id.slice(-6).toUpperCase()}.`,
      );
      reply.code(201);
      return comment;
    },
  );

  app.get<{ Params: { id: string } }>("/tickets/:id/events", async (req, reply) => {
    const account = requireAccount(ctx, req);
    const entry = ticketFromRequest(req, account);
    state.hub.open(req, reply, account.id, [ticketTopic(entry.ticket.id)]);
  });

  app.get<{ Params: { name: string } }>("/tickets/files/:name", async (req, reply) => {
    const account = requireAccount(ctx, req);
    const name = req.params.name;
    const file = SAFE_FILE_NAME.test(name) ? state.files.get(name) : undefined;
    const ticket = file ? state.tickets.get(file.ticketId) : undefined;
    if (!file || !ticket || (ticket.ownerId !== account.id && !state.isStaff(account))) {
      throw notFound("Fichier introuvable.", "File not found.");
    }
    reply.header("content-type", file.mime);
    reply.header("x-content-type-options", "nosniff");
    reply.header("cache-control", "private, max-age=3600");
    return reply.send(createReadStream(file.path));
  });
}
