import { useMutation, useQueryClient } from "@tanstack/react-query";
import { api } from "@/core/api/client";
import type { Answer, ApplicationRecord, CreateApplicationRequest } from "@/core/api/records";
import { draftKey } from "../model/answer_draft";
import { recruitmentKeys } from "./keys";

export async function createApplication(
  body: CreateApplicationRequest,
): Promise<ApplicationRecord> {
  const { data } = await api.post<ApplicationRecord>("/recruitment/applications", body);
  return data;
}

export async function submitApplication(id: string, answers: Answer[]): Promise<void> {
  await api.patch(`/recruitment/applications/${encodeURIComponent(id)}`, { answers });
  await api.post(`/recruitment/applications/${encodeURIComponent(id)}/submit`);
}

/** The returned application (new, or the player's existing draft) goes first in the cached list, then the list is read again. */
export function useCreateApplication() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: createApplication,
    onSuccess: (application) => {
      if (application?.id) {
        queryClient.setQueryData<ApplicationRecord[]>(recruitmentKeys.myApplications(), (list) => [
          application,
          ...(list ?? []).filter((entry) => entry.id !== application.id),
        ]);
      }
      return queryClient.invalidateQueries({ queryKey: recruitmentKeys.myApplications() });
    },
  });
}

/**
 * Once the server has accepted the answers their saved draft goes, here rather than in the view:
 * the player may have left the page before the answer came.
 */
export function useSubmitApplication() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ id, answers }: { id: string; answers: Answer[] }) =>
      submitApplication(id, answers),
    onSuccess: (_result, { id }) =>
      window.api.store
        .delete(draftKey(id))
        .catch((error: unknown) => console.error("Could not delete the submitted draft:", error)),
    onSettled: () => queryClient.invalidateQueries({ queryKey: recruitmentKeys.myApplications() }),
  });
}
