import { queryOptions, useQuery } from "@tanstack/react-query";
import { api } from "@/core/api/client";
import type { Ticket } from "@/core/api/records";
import { ticketsKeys } from "./keys";

export const LIST_REFETCH_MS = 5000;

export async function fetchMyTickets(projectId: string, signal?: AbortSignal): Promise<Ticket[]> {
  const { data } = await api.get<Ticket[]>("/tickets/mine", { query: { projectId }, signal });
  return Array.isArray(data) ? data : [];
}

export const myTicketsQuery = (projectId: string) =>
  queryOptions({
    queryKey: ticketsKeys.list(projectId),
    queryFn: ({ signal }) => fetchMyTickets(projectId, signal),
    refetchInterval: LIST_REFETCH_MS,
  });

/** Read only while the list is on screen and a project is selected. */
export function useMyTickets(projectId: string | null) {
  return useQuery({ ...myTicketsQuery(projectId ?? ""), enabled: Boolean(projectId) });
}
