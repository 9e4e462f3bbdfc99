import type { HostEvent } from "../bridge/commands.generated";

/** The event a download reports on; its payload's type is the contract's. */
export const DOWNLOAD_EVENT = "updater-download" satisfies HostEvent;

/** What `updater_check` resolves with when the feed has a newer version (null otherwise). */
export type { FoundUpdate } from "../bridge/commands.generated";
