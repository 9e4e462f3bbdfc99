import type { HostApi, HostEvent, HostEvents, Json } from "./commands.generated";

export type {
  CallArgs,
  CommandArgs,
  CommandResult,
  HostCommand,
  HostEvent,
  HostEvents,
  Json,
  RunCommand,
} from "./commands.generated";

/**
 * Moves commands to the host and host events back. The native one speaks the host channel; the
 * browser stand-in answers the same commands itself so the interface can run in plain Chromium.
 */
export interface Transport {
  /** Runs a host command; rejects with the host's error value unchanged (a text for our commands). */
  invoke<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T>;
  /** Subscribes to a host event; settles with the function that ends the subscription. */
  listen<E extends HostEvent>(
    event: E,
    handler: (payload: HostEvents[E]) => void,
  ): Promise<() => void>;
}

export type UpdateCheckOutcome = "busy" | "up-to-date" | "found" | "error";

/** The `updater` members; built by ui/core/updater from the transport. */
/** Where this page's update cycle stands, for the diagnostic. */
export interface UpdateStatus {
  phase: "idle" | "checking" | "downloading" | "ready" | "install-failed";
  /** The last check that ran (not a "busy" one), when, and the error text of a failed one. */
  last: { outcome: Exclude<UpdateCheckOutcome, "busy">; at: number; error: string | null } | null;
}

export interface UpdaterMembers {
  status(): UpdateStatus;
  check(): Promise<UpdateCheckOutcome>;
  install(): Promise<void>;
  onUpdateAvailable(listener: (info: { version: string }) => void): void;
  onUpdateDownloaded(listener: (info: { version: string }) => void): void;
  onDownloadProgress(listener: (progress: { percent: number }) => void): void;
  onUpdateError(listener: (message: string) => void): void;
}

/**
 * `window.api`: one member per host command the contract gives one (HostApi, generated), the
 * settings store's typed reads and writes, the updater and the deep links.
 */
export type TarnwickApi = Omit<HostApi, "store"> & {
  store: HostApi["store"] & {
    /** Settles with `undefined` when the key is absent, distinct from a stored JSON null. */
    get<T = Json>(key: string): Promise<T | undefined>;
    set(key: string, value: Json | object): Promise<void>;
  };
  updater: UpdaterMembers;
  /** Subscribes to both deep-link events; returns at once the function that ends it. */
  onDeepLink(handler: (url: string) => void): () => void;
};

declare global {
  interface Window {
    api: TarnwickApi;
  }
}
