import { useQuery } from "@tanstack/react-query";
import { api } from "@/core/api/client";
import type { RecruitmentType } from "@/core/api/records";
import { recruitmentKeys } from "./keys";

export const SETUP_FRESH_MS = 60_000;

export async function fetchTypes(
  projectId: string | null,
  signal?: AbortSignal,
): Promise<RecruitmentType[]> {
  const { data } = await api.get<RecruitmentType[]>("/recruitment/types", {
    query: { projectId: projectId ?? undefined },
    signal,
  });
  return Array.isArray(data) ? data : [];
}

export function useRecruitmentTypes(projectId: string | null) {
  return useQuery({
    queryKey: recruitmentKeys.types(projectId),
    queryFn: ({ signal }) => fetchTypes(projectId, signal),
    staleTime: SETUP_FRESH_MS,
  });
}
