import { queryOptions, useQuery } from "@tanstack/react-query";
import { api } from "@/core/api/client";
import type { Ticket } from "@/core/api/records";
import { ticketsKeys } from "./keys";

export const TICKET_REFETCH_MS = 30_000;

export async function fetchTicket(
  projectId: string,
  id: string,
  signal?: AbortSignal,
): Promise<Ticket> {
  const { data } = await api.get<Ticket>(`/tickets/${encodeURIComponent(id)}`, {
    query: { projectId },
    signal,
  });
  return data;
}

export const ticketQuery = (projectId: string, id: string) =>
  queryOptions({
    queryKey: ticketsKeys.ticket(projectId, id),
    queryFn: ({ signal }) => fetchTicket(projectId, id, signal),
    refetchInterval: TICKET_REFETCH_MS,
  });

export function useTicket(projectId: string, id: string) {
  return useQuery(ticketQuery(projectId, id));
}
