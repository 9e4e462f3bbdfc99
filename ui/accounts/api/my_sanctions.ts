import { queryOptions, useQuery } from "@tanstack/react-query";
import { api } from "@/core/api/client";
import type { SanctionsRecord } from "@/core/api/records";
import { accountsKeys } from "./keys";

export const SANCTIONS_REFETCH_MS = 10_000;

export async function fetchMySanctions(signal?: AbortSignal): Promise<SanctionsRecord> {
  const { data } = await api.get<SanctionsRecord>("/auth/me/sanctions", { signal });
  return data;
}

/** Kept fresh every 10 s for as long as the sanctions tab shows it (only shown reads tick). */
export const mySanctionsQuery = () =>
  queryOptions({
    queryKey: accountsKeys.mySanctions(),
    queryFn: ({ signal }) => fetchMySanctions(signal),
    refetchInterval: SANCTIONS_REFETCH_MS,
  });

export function useMySanctions() {
  return useQuery(mySanctionsQuery());
}
