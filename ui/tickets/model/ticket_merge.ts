// Folding live ticket events into the cached ticket.

import type { Ticket, TicketComment } from "@/core/api/records";

const OPTIMISTIC_PREFIX = "optimistic-";

export function isOptimistic(comment: Pick<TicketComment, "id">): boolean {
  return comment.id.startsWith(OPTIMISTIC_PREFIX);
}

export function optimisticCommentId(now: number): string {
  return OPTIMISTIC_PREFIX + now;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/**
 * A "comment" event: appended unless already there; an unconfirmed comment with the same
 * author, text and internal flag is the one the server now confirms, so it goes.
 */
export function mergeCommentEvent(ticket: Ticket | undefined, data: unknown): Ticket | undefined {
  if (!ticket || !isObject(data)) return ticket;
  const incoming = data as unknown as TicketComment;
  const comments = ticket.comments ?? [];
  if (comments.some((comment) => comment.id === incoming.id)) return ticket;
  const kept = comments.filter(
    (comment) =>
      !(
        isOptimistic(comment) &&
        comment.authorId === incoming.authorId &&
        comment.content === incoming.content &&
        comment.internal === incoming.internal
      ),
  );
  return { ...ticket, comments: [...kept, incoming] };
}

/** A "status" event: the new status, and its time when the server gives one. */
export function mergeStatusEvent(ticket: Ticket | undefined, data: unknown): Ticket | undefined {
  if (!ticket || !isObject(data)) return ticket;
  const status = data.status;
  if (typeof status !== "string" || status === "") return ticket;
  const updatedAt =
    typeof data.updatedAt === "string" && data.updatedAt !== "" ? data.updatedAt : ticket.updatedAt;
  return { ...ticket, status, updatedAt };
}
