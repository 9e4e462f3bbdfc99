import { queryOptions, useQuery } from "@tanstack/react-query";
import { api } from "@/core/api/client";
import type { RulesDocument } from "@/core/api/records";
import { playKeys } from "./keys";

export async function getRules(projectId: string, signal?: AbortSignal): Promise<RulesDocument> {
  const reply = await api.get<RulesDocument | null>("/rules", { query: { projectId }, signal });
  return reply.data ?? {};
}

export const rulesQuery = (projectId: string | null) =>
  queryOptions({
    queryKey: playKeys.rules(projectId),
    queryFn: ({ signal }) => getRules(projectId!, signal),
    enabled: projectId !== null,
  });

export function useRules(projectId: string | null) {
  return useQuery(rulesQuery(projectId));
}
