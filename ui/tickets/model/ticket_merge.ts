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

/** Only a comment with what the thread draws and matches on: anything else would break the view. */
function isComment(data: unknown): data is TicketComment {
  return (
    isObject(data) &&
    typeof data.id === "string" &&
    data.id !== "" &&
    typeof data.authorId === "string" &&
    typeof data.content === "string" &&
    typeof data.createdAt === "string" &&
    (data.files === undefined || (Array.isArray(data.files) && data.files.every(isText)))
  );
}

function isText(value: unknown): value is string {
  return typeof value === "string";
}

/**
 * A "comment" event: appended unless already there; an unconfirmed comment with the same
 * author, text and internal flag is the one the server now confirms, so it goes. A record that is
 * not a whole comment changes nothing.
 */
export function mergeCommentEvent(ticket: Ticket | undefined, data: unknown): Ticket | undefined {
  if (!ticket || !isComment(data)) return ticket;
  const incoming: TicketComment = {
    ...data,
    files: data.files ?? [],
    internal: data.internal === true,
  };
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

type Merge = (ticket: Ticket | undefined, data: unknown) => Ticket | undefined;

// A Map, not an object: an event named like an object's own members ("toString") is unknown.
const MERGES = new Map<string, Merge>([
  ["comment", mergeCommentEvent],
  ["status", mergeStatusEvent],
]);

/** Whether the ticket stream's event `name` is one this view folds in. */
export function isTicketEvent(name: string): boolean {
  return MERGES.has(name);
}

/** One event of the ticket stream folded into the cached ticket; unknown events change nothing. */
export function mergeTicketEvent(
  name: string,
  ticket: Ticket | undefined,
  data: unknown,
): Ticket | undefined {
  const merge = MERGES.get(name);
  return merge ? merge(ticket, data) : ticket;
}
