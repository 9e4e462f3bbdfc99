import { queryOptions, useQuery } from "@tanstack/react-query";
import { api } from "@/core/api/client";
import type { SiteState } from "@/core/api/records";
import { playKeys } from "./keys";

export async function getSiteState(signal?: AbortSignal): Promise<SiteState> {
  const reply = await api.get<SiteState | null>("/site/state", { signal });
  return reply.data ?? {};
}

export const siteStateQuery = () =>
  queryOptions({
    queryKey: playKeys.siteState(),
    queryFn: ({ signal }) => getSiteState(signal),
    refetchInterval: 30000,
  });

export function useSiteState() {
  return useQuery(siteStateQuery());
}
