import type { HostCommands } from "./commands.generated";

/** A JSON value as it crosses the channel to the host. */
export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };

/** A host command's name, as src/bridge/commands.json declares it. */
export type HostCommand = keyof HostCommands;
export type CommandArgs<C extends HostCommand> = HostCommands[C]["args"];
export type CommandResult<C extends HostCommand> = HostCommands[C]["result"];
/** The rest of a call after the command's name: nothing for a command without arguments. */
export type CallArgs<C extends HostCommand> =
  CommandArgs<C> extends Record<string, never> ? [] : [args: CommandArgs<C>];

/**
 * Moves commands to the host and host events back. The native one speaks the host channel; the
 * browser stand-in answers the same commands itself so the interface can run in plain Chromium.
 */
export interface Transport {
  /** Runs a host command; rejects with the host's error value unchanged (a text for our commands). */
  invoke<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T>;
  /** Subscribes to a host event; settles with the function that ends the subscription. */
  listen(event: string, handler: (payload: unknown) => void): Promise<() => void>;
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

export interface TarnwickApi {
  window: {
    minimize(): Promise<void>;
    close(): Promise<void>;
  };
  store: {
    /** Settles with `undefined` when the key is absent, distinct from a stored JSON null. */
    get<T = Json>(key: string): Promise<T | undefined>;
    set(key: string, value: Json | object): Promise<void>;
    delete(key: string): Promise<void>;
  };
  dialog: {
    selectFolder(): Promise<CommandResult<"dialog_select_folder">>;
  };
  shell: {
    openExternal(url: string): Promise<void>;
  };
  app: {
    getVersion(): Promise<CommandResult<"app_get_version">>;
    /** Shows the launcher's logs folder in the system's file manager. */
    openLogsFolder(): Promise<void>;
    /** "Copier le diagnostic": the host's redacted text, with the interface's facts in it. */
    getDiagnostics(interfaceFacts: string): Promise<CommandResult<"app_get_diagnostics">>;
  };
  game: {
    findNanosWorld(): Promise<CommandResult<"find_nanos_world">>;
    checkNanosWorld(folder: string): Promise<CommandResult<"check_nanos_world">>;
    isNanosWorldRunning(): Promise<CommandResult<"is_nanos_world_running">>;
    launchNanosWorld(folder: string, args: string[]): Promise<null>;
  };
  updater: UpdaterMembers;
  /** Subscribes to both deep-link events; returns at once the function that ends it. */
  onDeepLink(handler: (url: string) => void): () => void;
}

declare global {
  interface Window {
    api: TarnwickApi;
  }
}
