import { useQuery } from "@tanstack/react-query";
import { api } from "@/core/api/client";
import type { RecruitmentCategory } from "@/core/api/records";
import { recruitmentKeys } from "./keys";
import { SETUP_FRESH_MS } from "./types";

export async function fetchCategories(
  typeId: string,
  signal?: AbortSignal,
): Promise<RecruitmentCategory[]> {
  const { data } = await api.get<RecruitmentCategory[]>(
    `/recruitment/types/${encodeURIComponent(typeId)}/categories`,
    { signal },
  );
  return Array.isArray(data) ? data : [];
}

/** Read only once the type is known. */
export function useCategories(typeId: string | undefined) {
  return useQuery({
    queryKey: recruitmentKeys.categories(typeId ?? ""),
    queryFn: ({ signal }) => fetchCategories(typeId ?? "", signal),
    enabled: Boolean(typeId),
    staleTime: SETUP_FRESH_MS,
  });
}
