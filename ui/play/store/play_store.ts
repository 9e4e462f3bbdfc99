import { beforeSignOut, onAccountChange } from "@/core/session";
import { toast } from "@/core/toasts";
import { createPlayStore } from "./create_play_store";
import { defaultPlayDeps } from "./deps";

/** The one Play store; it lives as long as the page, so the queue watch survives page changes. */
export const usePlayStore = createPlayStore(
  defaultPlayDeps((kind, title, message) => toast[kind](title, message)),
);

// A player who signs out while waiting gives the place back while the token is still sent, so
// the server does not hold a place that nobody follows.
beforeSignOut(() => usePlayStore.getState().leaveQueue());

// The queue watch carries the session's token: it ends with the session (sign-out or a new sign-in).
onAccountChange(() => usePlayStore.getState().endSession());
