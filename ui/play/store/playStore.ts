import { toast } from "../../core/toasts";
import { createPlayStore } from "./createPlayStore";
import { defaultPlayDeps } from "./deps";

/** The one Play store; it lives as long as the page, so the queue watch survives page changes. */
export const usePlayStore = createPlayStore(defaultPlayDeps((kind, title, message) => toast[kind](title, message)));
