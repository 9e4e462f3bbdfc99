// Support tickets and the files attached to them.
import { copyFileSync, readdirSync } from "node:fs";
import path from "node:path";
import type { Ticket } from "../../../ui/core/api/records.ts";
import { fixturesDir, loadFixture, type TicketSeed } from "../fixtures.ts";
import { mimeTypeFor } from "../mime.ts";
import type { Account } from "./accounts.ts";

export interface TicketState {
  /** Holds every comment, staff-internal ones included; replies filter them per reader. */
  ticket: Ticket;
  ownerId: string;
  projectId: string;
}

export interface UploadedFile {
  name: string;
  path: string;
  mime: string;
  ticketId: string;
}

export interface TicketsWorld {
  tickets: Map<string, TicketState>;
  files: Map<string, UploadedFile>;
}

/**
 * `accountOf` turns the fixture's e-mail address into the account; the fixture's attachments are
 * copied into `uploadsDir`, where the stand-in serves them from.
 */
export function seedTickets(
  now: number,
  accountOf: (email: string) => Account,
  uploadsDir: string,
): TicketsWorld {
  const world: TicketsWorld = { tickets: new Map(), files: new Map() };
  const uploads = path.join(fixturesDir, "uploads");
  const { tickets } = loadFixture<{ tickets: TicketSeed[] }>("tickets.json", now);
  const fileOwner = new Map<string, string>();
  for (const seed of tickets) {
    for (const name of [...seed.files, ...seed.comments.flatMap((c) => c.files)])
      fileOwner.set(name, seed.id);
    const toPath = (name: string) => `/uploads/tickets/${name}`;
    world.tickets.set(seed.id, {
      ownerId: accountOf(seed.owner).id,
      projectId: seed.projectId,
      ticket: {
        id: seed.id,
        type: seed.type,
        status: seed.status,
        title: seed.title ?? null,
        description: seed.description,
        files: seed.files.map(toPath),
        createdAt: seed.createdAt,
        updatedAt: seed.updatedAt ?? seed.createdAt,
        comments: seed.comments.map((comment) => {
          const author = accountOf(comment.author);
          return {
            id: comment.id,
            ticketId: seed.id,
            authorId: author.id,
            author: { id: author.id, username: author.username, role: author.role },
            content: comment.content,
            files: comment.files.map(toPath),
            internal: comment.internal,
            createdAt: comment.createdAt,
          };
        }),
      },
    });
  }
  for (const name of readdirSync(uploads)) {
    const ticketId = fileOwner.get(name);
    if (!ticketId) continue;
    const target = path.join(uploadsDir, name);
    copyFileSync(path.join(uploads, name), target);
    world.files.set(name, { name, path: target, mime: mimeTypeFor(name), ticketId });
  }
  return world;
}
