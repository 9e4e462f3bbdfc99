import { useQuery } from "@tanstack/react-query";
import { api } from "@/core/api/client";
import type { ApplicationRecord } from "@/core/api/records";
import { recruitmentKeys } from "./keys";

export const APPLICATIONS_REFETCH_MS = 5000;

export async function fetchMyApplications(signal?: AbortSignal): Promise<ApplicationRecord[]> {
  const { data } = await api.get<ApplicationRecord[]>("/recruitment/applications/me", { signal });
  return Array.isArray(data) ? data : [];
}

export function useMyApplications() {
  return useQuery({
    queryKey: recruitmentKeys.myApplications(),
    queryFn: ({ signal }) => fetchMyApplications(signal),
    refetchInterval: APPLICATIONS_REFETCH_MS,
  });
}
