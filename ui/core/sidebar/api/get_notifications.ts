import { queryOptions, useQuery } from "@tanstack/react-query";
import { api } from "../../api/client";
import type { NotificationList } from "../../api/records";
import { sharedKeys } from "../../api/query_keys";

export const NOTIFICATIONS_PERIOD_MS = 60000;

export async function getNotifications(signal?: AbortSignal): Promise<NotificationList> {
  const { data } = await api.get<NotificationList>("/notifications", { signal });
  return { unread: Number(data?.unread) || 0, items: Array.isArray(data?.items) ? data.items : [] };
}

export const notificationsQuery = (enabled: boolean) =>
  queryOptions({
    queryKey: sharedKeys.notifications(),
    queryFn: ({ signal }) => getNotifications(signal),
    enabled,
    refetchInterval: NOTIFICATIONS_PERIOD_MS,
  });

/** Read while a User record is held. */
export function useNotifications(enabled: boolean) {
  return useQuery(notificationsQuery(enabled));
}
