import { useMutation, useQueryClient } from "@tanstack/react-query";
import { api } from "../../api/client";
import { sharedKeys } from "../../api/query_keys";

export async function markAllNotificationsRead(): Promise<void> {
  await api.patch("/notifications/read-all");
}

/** Failure shows nothing: the list stays as it was until the next read. */
export function useMarkAllNotificationsRead() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: markAllNotificationsRead,
    onSuccess: () => queryClient.invalidateQueries({ queryKey: sharedKeys.notifications() }),
  });
}
