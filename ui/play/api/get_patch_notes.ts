import { queryOptions, useQuery } from "@tanstack/react-query";
import { api } from "@/core/api/client";
import type { PatchNote } from "@/core/api/records";
import { playKeys } from "./keys";

export async function getPatchNotes(projectId: string, signal?: AbortSignal): Promise<PatchNote[]> {
  const reply = await api.get<PatchNote[]>("/patchnotes", { query: { projectId }, signal });
  return Array.isArray(reply.data) ? reply.data : [];
}

/** The hub passes a refresh period; the patch notes page reads the same entry without one. */
export const patchNotesQuery = (projectId: string | null, refetchInterval?: number) =>
  queryOptions({
    queryKey: playKeys.patchNotes(projectId),
    queryFn: ({ signal }) => getPatchNotes(projectId!, signal),
    enabled: projectId !== null,
    refetchInterval,
  });

export function usePatchNotes(projectId: string | null, refetchInterval?: number) {
  return useQuery(patchNotesQuery(projectId, refetchInterval));
}
