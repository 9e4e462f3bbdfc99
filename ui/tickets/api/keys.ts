import { sharedKeys } from "@/core/api/query_keys";

// Every query key of the tickets feature; reads and invalidations both take them from here.
export const ticketsKeys = {
  list: (projectId: string) => [...sharedKeys.tickets(), projectId] as const,
  ticket: (projectId: string, id: string) => ["ticket", projectId, id] as const,
};
