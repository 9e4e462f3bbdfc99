// How tickets and their messages read in the list and the conversation.

import type { Ticket, TicketComment } from "@/core/api/records";
import { ACCENT_COLOR } from "@/core/theme/accent";

export type StatusIcon = "bubble" | "clock" | "check" | "cross";

export interface StatusLook {
  badgeKey: string | null;
  color: string;
  icon: StatusIcon;
}

const STATUS_LOOKS: Record<string, StatusLook> = {
  OPEN: { badgeKey: "tickets:status.open", color: ACCENT_COLOR, icon: "bubble" },
  PENDING: { badgeKey: "tickets:status.pending", color: "#f59e0b", icon: "clock" },
  CLOSED: { badgeKey: "tickets:status.closed", color: "#22c55e", icon: "check" },
  REFUSED: { badgeKey: "tickets:status.refused", color: "#ef4444", icon: "cross" },
};

/** An unknown status has no badge and looks like an open ticket. */
export function statusLook(status: string): StatusLook {
  return STATUS_LOOKS[status] ?? { ...STATUS_LOOKS.OPEN, badgeKey: null };
}

export function isClosed(status: string): boolean {
  return status === "CLOSED" || status === "REFUSED";
}

export function shortTicketId(id: string): string {
  return "#" + id.slice(-6).toUpperCase();
}

/** "New" when somebody other than the user wrote last. */
export function hasNewReply(ticket: Pick<Ticket, "comments">, userId: string | undefined): boolean {
  const last = ticket.comments?.[ticket.comments.length - 1];
  return last !== undefined && last.authorId !== userId;
}

export type AuthorLabel = { kind: "you" } | { kind: "name"; text: string } | { kind: "staff" };

export function authorLabel(comment: TicketComment, userId: string | undefined): AuthorLabel {
  if (userId !== undefined && comment.authorId === userId) return { kind: "you" };
  const author = comment.author;
  if (author?.username) {
    const role = author.role && author.role !== "PLAYER" ? `[${author.role}] ` : "";
    return { kind: "name", text: role + author.username };
  }
  return { kind: "staff" };
}

/** A follow-up by the same author as the comment before it sits under it without a header. */
export function isCompact(comments: readonly TicketComment[], index: number): boolean {
  return index > 0 && comments[index - 1].authorId === comments[index].authorId;
}

/** The ticket types, in the order the creation form offers them. */
export const TICKET_TYPES = ["FREEKILL", "BUG", "STAFF_CONTACT", "PLAYER_REPORT", "OTHER"] as const;
