import { useQuery } from "@tanstack/react-query";
import { api } from "@/core/api/client";
import type { FormField } from "@/core/api/records";
import { recruitmentKeys } from "./keys";
import { SETUP_FRESH_MS } from "./types";

export async function fetchForm(
  typeId: string,
  categoryId: string | null,
  signal?: AbortSignal,
): Promise<FormField[]> {
  const { data } = await api.get<FormField[]>(
    `/recruitment/types/${encodeURIComponent(typeId)}/form`,
    {
      query: { categoryId: categoryId ?? undefined },
      signal,
    },
  );
  return Array.isArray(data) ? data : [];
}

export function useApplicationForm(typeId: string, categoryId: string | null) {
  return useQuery({
    queryKey: recruitmentKeys.form(typeId, categoryId),
    queryFn: ({ signal }) => fetchForm(typeId, categoryId, signal),
    staleTime: SETUP_FRESH_MS,
  });
}
