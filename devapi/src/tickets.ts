// Ticket conversations: what each reader may see, and adding comments or changing a status with the
// matching live events on the ticket's stream.
import type { Ticket, TicketComment } from "../../ui/core/api/records.ts";
import { text } from "./http.ts";
import { newId } from "./secrets.ts";
import type { State } from "./state.ts";
import type { Account } from "./state/accounts.ts";
import type { TicketState } from "./state/tickets.ts";
import { ticketTopic } from "./state/topics.ts";

export const TICKET_TYPES = ["FREEKILL", "BUG", "STAFF_CONTACT", "PLAYER_REPORT", "OTHER"] as const;
export const TICKET_STATUSES = ["OPEN", "PENDING", "CLOSED", "REFUSED"] as const;

export function isClosed(status: string): boolean {
  return status === "CLOSED" || status === "REFUSED";
}

/** Staff-internal comments are for the staff's eyes only. */
export function canSeeComment(state: State, reader: Account, comment: TicketComment): boolean {
  return !comment.internal || state.isStaff(reader);
}

export function ticketFor(state: State, entry: TicketState, reader: Account): Ticket {
  return {
    ...entry.ticket,
    comments: entry.ticket.comments.filter((c) => canSeeComment(state, reader, c)),
  };
}

export function addComment(
  state: State,
  entry: TicketState,
  author: Account,
  content: string,
  files: string[],
  internal: boolean,
): TicketComment {
  const now = new Date(state.now()).toISOString();
  const comment: TicketComment = {
    id: newId("cmt"),
    ticketId: entry.ticket.id,
    authorId: author.id,
    author: { id: author.id, username: author.username, role: author.role },
    content,
    files,
    internal,
    createdAt: now,
  };
  entry.ticket.comments.push(comment);
  entry.ticket.updatedAt = now;
  state.hub.publishEach(ticketTopic(entry.ticket.id), (stream) => {
    const reader = state.accounts.get(stream.userId);
    return reader && canSeeComment(state, reader, comment) ? ["comment", comment] : null;
  });
  if (author.id !== entry.ownerId && !internal) {
    state.notify(
      entry.ownerId,
      "TICKET_COMMENT_ADDED",
      text("Nouvelle réponse du staff", "New reply from the staff"),
      text(
        `${author.username} a répondu à votre ticket.`,
        `${author.username} replied to your ticket.`,
      ),
    );
  }
  return comment;
}

export function setTicketStatus(state: State, entry: TicketState, status: string): boolean {
  if (entry.ticket.status === status) return false;
  const wasClosed = isClosed(entry.ticket.status);
  entry.ticket.status = status;
  entry.ticket.updatedAt = new Date(state.now()).toISOString();
  state.hub.publish(ticketTopic(entry.ticket.id), "status", {
    status,
    updatedAt: entry.ticket.updatedAt,
  });
  const action = isClosed(status)
    ? "TICKET_CLOSED"
    : wasClosed
      ? "TICKET_REOPENED"
      : "TICKET_UPDATED";
  state.activity(
    entry.ownerId,
    action,
    `Ticket #${entry.ticket.id.slice(-6).toUpperCase()} : ${status}.`,
  );
  return true;
}
