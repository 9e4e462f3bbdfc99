import { useQueryClient } from "@tanstack/react-query";
import { useEffect } from "react";
import type { Ticket } from "@/core/api/records";
import { startEventStream } from "@/core/shell";
import { ticketsKeys } from "../api/keys";
import { isTicketEvent, mergeTicketEvent } from "../model/ticket_merge";

/**
 * Follows one ticket live while its view is shown: each "comment" or "status" event is merged into
 * the cached ticket at once, then the ticket and the list are read again. Without a token no stream
 * opens; the periodic reads keep the view current.
 */
export function useTicketStream(projectId: string, id: string, token: string | null): void {
  const queryClient = useQueryClient();
  useEffect(() => {
    if (!token) return;
    const ticketKey = ticketsKeys.ticket(projectId, id);
    return startEventStream({
      path: `/tickets/${encodeURIComponent(id)}/events?projectId=${encodeURIComponent(projectId)}`,
      token,
      label: "Ticket stream",
      onEvent(event, data) {
        if (!isTicketEvent(event)) return;
        queryClient.setQueryData<Ticket>(ticketKey, (ticket) =>
          mergeTicketEvent(event, ticket, data),
        );
        void queryClient.invalidateQueries({ queryKey: ticketKey });
        void queryClient.invalidateQueries({ queryKey: ticketsKeys.list(projectId) });
      },
    });
  }, [queryClient, projectId, id, token]);
}
