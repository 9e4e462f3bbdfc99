import { useSession } from "@/core/session";
import { toast } from "@/core/toasts";
import { createPlayStore } from "./create_play_store";
import { defaultPlayDeps } from "./deps";

/** The one Play store; it lives as long as the page, so the queue watch survives page changes. */
export const usePlayStore = createPlayStore(
  defaultPlayDeps((kind, title, message) => toast[kind](title, message)),
);

// The queue watch carries the session's token: it ends with the session (sign-out or a new sign-in).
useSession.subscribe((state, previous) => {
  if (previous.token !== null && state.token !== previous.token)
    usePlayStore.getState().endSession();
});
