// Generated from src/bridge/commands.json by src/bridge/generate_contract.mjs: edit those, not this.
import {
  alternativesShape,
  arrayShape,
  expectedShape,
  objectShape,
  type ShapeCheck,
} from "./json_shape";

/** A JSON value as it crosses the channel to the host. */
export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };

export type StoreEntry = { found: boolean; value?: Json };

export type FoundUpdate = { id: number; currentVersion: string; version: string; date: string | null; notes: string; rawJson: Json };

export type DownloadStarted = { id: number; event: "Started"; contentLength: number | null };

export type DownloadProgress = { id: number; event: "Progress"; chunkLength: number };

export type DownloadFinished = { id: number; event: "Finished" };

/** Every host command: the arguments it takes and what it settles with. */
export interface HostCommands {
  window_minimize: { args: Record<string, never>; result: null };
  window_close: { args: Record<string, never>; result: null };
  window_start_dragging: { args: Record<string, never>; result: null };
  window_toggle_maximize: { args: Record<string, never>; result: null };
  store_get: { args: { key: string }; result: StoreEntry };
  store_set: { args: { key: string; value: Json }; result: null };
  store_delete: { args: { key: string }; result: null };
  dialog_select_folder: { args: Record<string, never>; result: string | null };
  shell_open: { args: { url: string }; result: null };
  app_get_version: { args: Record<string, never>; result: string };
  app_open_logs_folder: { args: Record<string, never>; result: null };
  app_report_first_screen: { args: Record<string, never>; result: null };
  app_log_console: { args: { level: string; text: string }; result: null };
  app_get_diagnostics: { args: { interface: string }; result: string };
  updater_check: { args: Record<string, never>; result: FoundUpdate | null };
  updater_download: { args: { id: number }; result: null };
  updater_install: { args: { id: number }; result: null };
  updater_take_rollback_notice: { args: Record<string, never>; result: string | null };
  process_restart: { args: Record<string, never>; result: null };
  find_nanos_world: { args: Record<string, never>; result: string | null };
  check_nanos_world: { args: { folderPath: string }; result: boolean };
  launch_nanos_world: { args: { folderPath: string; args: string[] }; result: null };
  is_nanos_world_running: { args: Record<string, never>; result: boolean };
}

/** Every host event: its name and its payload. */
export interface HostEvents {
  /** how far the download started by updater_download has come */
  "updater-download": DownloadStarted | DownloadProgress | DownloadFinished;
  /** the link this start was given on its command line */
  "deep-link://new-url": string[];
  /** links handed over by a second start, or by the start that replaced a launcher that died */
  "deep-link-urls": string[];
}

export type HostCommand = keyof HostCommands;
export type HostEvent = keyof HostEvents;
export type CommandArgs<C extends HostCommand> = HostCommands[C]["args"];
export type CommandResult<C extends HostCommand> = HostCommands[C]["result"];
/** The rest of a call after the command's name: nothing for a command without arguments. */
export type CallArgs<C extends HostCommand> =
  CommandArgs<C> extends Record<string, never> ? [] : [args: CommandArgs<C>];
/** Runs a declared command, its arguments and result typed by the contract. */
export type RunCommand = <C extends HostCommand>(cmd: C, ...args: CallArgs<C>) => Promise<CommandResult<C>>;

/** The names the page and the host's window backends find each other by. */
export const WIRE = {
  messageHandler: "tarnwick",
  channelWorld: "tarnwick-channel",
  helloEvent: "tarnwick-channel-hello",
  hereEvent: "tarnwick-channel-here",
  requestEvent: "tarnwick-request",
  receiveFunction: "__tarnwickReceive",
  receiveQueue: "__tarnwickQueue",
} as const;

const shape0: ShapeCheck = expectedShape((value) => typeof value === "string", "a string");
const shape1: ShapeCheck = expectedShape(() => true, "a JSON value");
const shape2: ShapeCheck = expectedShape((value) => typeof value === "number", "a number");
const shape3: ShapeCheck = arrayShape(shape0, "an array of strings");
const shape4: ShapeCheck = expectedShape((value) => value === null, "null");
const shape6: ShapeCheck = expectedShape((value) => typeof value === "boolean", "a boolean");
const shapeStoreEntry: ShapeCheck = objectShape(() => ({ "found": [shape6, false], "value": [shape1, true] }), "an object (StoreEntry)");
const shape7: ShapeCheck = alternativesShape([shape0, shape4], "a string or null");
const shape10: ShapeCheck = expectedShape((value) => typeof value === "number" && Number.isSafeInteger(value) && value >= 0, "a whole number");
const shapeFoundUpdate: ShapeCheck = objectShape(() => ({ "id": [shape10, false], "currentVersion": [shape0, false], "version": [shape0, false], "date": [shape7, false], "notes": [shape0, false], "rawJson": [shape1, false] }), "an object (FoundUpdate)");
const shape8: ShapeCheck = alternativesShape([shapeFoundUpdate, shape4], "an object (FoundUpdate) or null");
const shape13: ShapeCheck = expectedShape((value) => value === "Started", "\"Started\"");
const shape14: ShapeCheck = alternativesShape([shape10, shape4], "a whole number or null");
const shapeDownloadStarted: ShapeCheck = objectShape(() => ({ "id": [shape10, false], "event": [shape13, false], "contentLength": [shape14, false] }), "an object (DownloadStarted)");
const shape16: ShapeCheck = expectedShape((value) => value === "Progress", "\"Progress\"");
const shapeDownloadProgress: ShapeCheck = objectShape(() => ({ "id": [shape10, false], "event": [shape16, false], "chunkLength": [shape10, false] }), "an object (DownloadProgress)");
const shape18: ShapeCheck = expectedShape((value) => value === "Finished", "\"Finished\"");
const shapeDownloadFinished: ShapeCheck = objectShape(() => ({ "id": [shape10, false], "event": [shape18, false] }), "an object (DownloadFinished)");
const shape11: ShapeCheck = alternativesShape([shapeDownloadStarted, shapeDownloadProgress, shapeDownloadFinished], "an object (DownloadStarted) or an object (DownloadProgress) or an object (DownloadFinished)");

/** Each argument's check, as the host runs it before a command, and whether it may be left out. */
export const HOST_COMMAND_ARGS = {
  window_minimize: {},
  window_close: {},
  window_start_dragging: {},
  window_toggle_maximize: {},
  store_get: { key: [shape0, false] },
  store_set: { key: [shape0, false], value: [shape1, false] },
  store_delete: { key: [shape0, false] },
  dialog_select_folder: {},
  shell_open: { url: [shape0, false] },
  app_get_version: {},
  app_open_logs_folder: {},
  app_report_first_screen: {},
  app_log_console: { level: [shape0, false], text: [shape0, false] },
  app_get_diagnostics: { interface: [shape0, false] },
  updater_check: {},
  updater_download: { id: [shape2, false] },
  updater_install: { id: [shape2, false] },
  updater_take_rollback_notice: {},
  process_restart: {},
  find_nanos_world: {},
  check_nanos_world: { folderPath: [shape0, false] },
  launch_nanos_world: { folderPath: [shape0, false], args: [shape3, false] },
  is_nanos_world_running: {},
} as const satisfies Record<HostCommand, Record<string, readonly [ShapeCheck, boolean]>>;

/** Each command's declared result. */
export const HOST_COMMAND_RESULTS: Record<HostCommand, ShapeCheck> = {
  window_minimize: shape4,
  window_close: shape4,
  window_start_dragging: shape4,
  window_toggle_maximize: shape4,
  store_get: shapeStoreEntry,
  store_set: shape4,
  store_delete: shape4,
  dialog_select_folder: shape7,
  shell_open: shape4,
  app_get_version: shape0,
  app_open_logs_folder: shape4,
  app_report_first_screen: shape4,
  app_log_console: shape4,
  app_get_diagnostics: shape0,
  updater_check: shape8,
  updater_download: shape4,
  updater_install: shape4,
  updater_take_rollback_notice: shape7,
  process_restart: shape4,
  find_nanos_world: shape7,
  check_nanos_world: shape6,
  launch_nanos_world: shape4,
  is_nanos_world_running: shape6,
};

/** Each event's declared payload. */
export const HOST_EVENT_PAYLOADS: Record<HostEvent, ShapeCheck> = {
  "updater-download": shape11,
  "deep-link://new-url": shape3,
  "deep-link-urls": shape3,
};

/** What the browser stand-in answers for a command the contract gives an answer of its own. */
export const STAND_IN_ANSWERS = {
} as const satisfies { [C in HostCommand]?: CommandResult<C> };

/** The members of `window.api` that are one host command each. */
export interface HostApi {
  window: {
    minimize(): Promise<void>;
    close(): Promise<void>;
  };
  store: {
    delete(key: string): Promise<void>;
  };
  dialog: {
    selectFolder(): Promise<HostCommands["dialog_select_folder"]["result"]>;
  };
  shell: {
    openExternal(url: string): Promise<void>;
  };
  app: {
    getVersion(): Promise<HostCommands["app_get_version"]["result"]>;
    /** Shows the launcher's logs folder in the system's file manager. */
    openLogsFolder(): Promise<void>;
    /** "Copier le diagnostic": the host's redacted text, with the interface's facts in it. */
    getDiagnostics(interfaceValue: string): Promise<HostCommands["app_get_diagnostics"]["result"]>;
  };
  game: {
    findNanosWorld(): Promise<HostCommands["find_nanos_world"]["result"]>;
    checkNanosWorld(folderPath: string): Promise<HostCommands["check_nanos_world"]["result"]>;
    launchNanosWorld(folderPath: string, args: string[]): Promise<void>;
    isNanosWorldRunning(): Promise<HostCommands["is_nanos_world_running"]["result"]>;
  };
}

export function hostApi(run: RunCommand): HostApi {
  return {
    window: {
      minimize: () => run("window_minimize").then(() => undefined),
      close: () => run("window_close").then(() => undefined),
    },
    store: {
      delete: (key: string) => run("store_delete", { key }).then(() => undefined),
    },
    dialog: {
      selectFolder: () => run("dialog_select_folder"),
    },
    shell: {
      openExternal: (url: string) => run("shell_open", { url }).then(() => undefined),
    },
    app: {
      getVersion: () => run("app_get_version"),
      openLogsFolder: () => run("app_open_logs_folder").then(() => undefined),
      getDiagnostics: (interfaceValue: string) => run("app_get_diagnostics", { interface: interfaceValue }),
    },
    game: {
      findNanosWorld: () => run("find_nanos_world"),
      checkNanosWorld: (folderPath: string) => run("check_nanos_world", { folderPath }),
      launchNanosWorld: (folderPath: string, args: string[]) => run("launch_nanos_world", { folderPath, args }).then(() => undefined),
      isNanosWorldRunning: () => run("is_nanos_world_running"),
    },
  };
}
