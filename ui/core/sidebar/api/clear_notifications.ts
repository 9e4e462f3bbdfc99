import { useMutation, useQueryClient } from "@tanstack/react-query";
import { api } from "../../api/client";
import { sharedKeys } from "../../api/query_keys";

export async function clearNotifications(): Promise<void> {
  await api.delete("/notifications");
}

/** Failure shows nothing: the list stays as it was until the next read. */
export function useClearNotifications() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: clearNotifications,
    onSuccess: () => queryClient.invalidateQueries({ queryKey: sharedKeys.notifications() }),
  });
}
