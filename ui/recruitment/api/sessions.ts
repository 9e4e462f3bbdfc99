import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { api } from "@/core/api/client";
import type { MyParticipationReply, RecruitmentSession } from "@/core/api/records";
import { recruitmentKeys } from "./keys";

export const SESSIONS_REFETCH_MS = 15_000;
export const PARTICIPATION_REFETCH_MS = 5000;

export async function fetchEligibleSessions(
  projectId: string,
  signal?: AbortSignal,
): Promise<RecruitmentSession[]> {
  const { data } = await api.get<RecruitmentSession[]>("/recruitment/sessions/eligible", {
    query: { projectId },
    signal,
  });
  return Array.isArray(data) ? data : [];
}

export function useEligibleSessions(projectId: string | null) {
  return useQuery({
    queryKey: recruitmentKeys.eligibleSessions(projectId ?? ""),
    queryFn: ({ signal }) => fetchEligibleSessions(projectId ?? "", signal),
    enabled: Boolean(projectId),
    refetchInterval: SESSIONS_REFETCH_MS,
  });
}

export async function fetchParticipation(
  sessionId: string,
  signal?: AbortSignal,
): Promise<MyParticipationReply> {
  const { data } = await api.get<MyParticipationReply>(
    `/recruitment/sessions/${encodeURIComponent(sessionId)}/my-participation`,
    { signal },
  );
  // An empty reply means not registered.
  return data && typeof data === "object" && "status" in data ? data : null;
}

export function useParticipation(sessionId: string) {
  return useQuery({
    queryKey: recruitmentKeys.participation(sessionId),
    queryFn: ({ signal }) => fetchParticipation(sessionId, signal),
    refetchInterval: PARTICIPATION_REFETCH_MS,
  });
}

/** Register or unregister; the server decides confirmed or waitlisted, the list and participations are read again. */
export function useSessionRegistration(sessionId: string, action: "register" | "unregister") {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: () => api.post(`/recruitment/sessions/${encodeURIComponent(sessionId)}/${action}`),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: recruitmentKeys.sessions() }),
  });
}
