import { useSyncExternalStore } from "react";

export type ConnectionState = "offline" | "unstable" | "ok";

export const CONNECTION_LABELS: Record<ConnectionState, string> = {
  offline: "layout:sidebar.connection.offline",
  unstable: "layout:sidebar.connection.unstable",
  ok: "layout:sidebar.connection.ok",
};

/** No network wins over everything; with a network, a failing notification read means trouble. */
export function connectionState(online: boolean, notificationsFailing: boolean): ConnectionState {
  if (!online) return "offline";
  return notificationsFailing ? "unstable" : "ok";
}

function subscribe(onChange: () => void) {
  window.addEventListener("online", onChange);
  window.addEventListener("offline", onChange);
  return () => {
    window.removeEventListener("online", onChange);
    window.removeEventListener("offline", onChange);
  };
}

/** Whether the system reports a network, following its online/offline signals. */
export function useOnline(): boolean {
  return useSyncExternalStore(
    subscribe,
    () => navigator.onLine,
    () => true,
  );
}
