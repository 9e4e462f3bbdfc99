import { useMutation, useQueryClient } from "@tanstack/react-query";
import { api } from "@/core/api/client";
import type { Ticket, TicketComment, UserRecord } from "@/core/api/records";
import { ticketsKeys } from "./keys";

export const COMMENT_TIMEOUT_MS = 120_000;

/** The reply body in its fixed order: the trimmed text (maybe empty), "internal" false, then the files. */
export function commentForm(content: string, files: readonly File[]): FormData {
  const form = new FormData();
  form.append("content", content);
  form.append("internal", "false");
  for (const file of files) form.append("files", file, file.name);
  return form;
}

export async function postComment(
  projectId: string,
  id: string,
  content: string,
  files: readonly File[],
): Promise<void> {
  await api.post(`/tickets/${encodeURIComponent(id)}/comment`, commentForm(content, files), {
    query: { projectId },
    timeoutMs: COMMENT_TIMEOUT_MS,
  });
}

export interface ReplySend {
  content: string;
  files: readonly File[];
  /** The unconfirmed comment's id and what it shows in place of the files until the server's copy arrives. */
  optimisticId: string;
  previews: string[];
  author: UserRecord | null;
}

function unconfirmedComment(ticketId: string, send: ReplySend): TicketComment {
  const { author } = send;
  return {
    id: send.optimisticId,
    ticketId,
    authorId: author?.id ?? "",
    author: author ? { id: author.id, username: author.username, role: author.role } : undefined,
    content: send.content,
    files: send.previews,
    internal: false,
    createdAt: new Date().toISOString(),
  } as TicketComment;
}

/**
 * A reply, shown in the conversation at once; a failed send takes it out again. Either way the
 * ticket and the list are read again.
 */
export function usePostComment(projectId: string, id: string) {
  const queryClient = useQueryClient();
  const ticketKey = ticketsKeys.ticket(projectId, id);
  return useMutation({
    mutationFn: (send: ReplySend) => postComment(projectId, id, send.content, send.files),
    onMutate: async (send) => {
      await queryClient.cancelQueries({ queryKey: ticketKey });
      const before = queryClient.getQueryData<Ticket>(ticketKey);
      if (before)
        queryClient.setQueryData<Ticket>(ticketKey, {
          ...before,
          comments: [...(before.comments ?? []), unconfirmedComment(id, send)],
        });
      return { before };
    },
    onError: (_failure, _send, context) => {
      if (context?.before) queryClient.setQueryData<Ticket>(ticketKey, context.before);
    },
    // Not awaited: the composer is free again as soon as the send itself is over.
    onSettled: () => {
      void queryClient.invalidateQueries({ queryKey: ticketKey });
      void queryClient.invalidateQueries({ queryKey: ticketsKeys.list(projectId) });
    },
  });
}
