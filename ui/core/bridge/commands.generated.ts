// Generated from src/bridge/commands.json by src/bridge/generate_contract.mjs: edit those, not this.
import type { Json } from "./types";

export type StoreEntry = { found: boolean; value?: Json };

export type FoundUpdate = { id: number; currentVersion: string; version: string; date: string | null; notes: string; rawJson: Json };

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

/** The JSON type of each argument, as the host checks it before a command runs. */
export const HOST_COMMAND_ARGS = {
  window_minimize: {},
  window_close: {},
  window_start_dragging: {},
  window_toggle_maximize: {},
  store_get: { key: "string" },
  store_set: { key: "string", value: "json" },
  store_delete: { key: "string" },
  dialog_select_folder: {},
  shell_open: { url: "string" },
  app_get_version: {},
  app_open_logs_folder: {},
  app_report_first_screen: {},
  app_log_console: { level: "string", text: "string" },
  app_get_diagnostics: { interface: "string" },
  updater_check: {},
  updater_download: { id: "number" },
  updater_install: { id: "number" },
  updater_take_rollback_notice: {},
  process_restart: {},
  find_nanos_world: {},
  check_nanos_world: { folderPath: "string" },
  launch_nanos_world: { folderPath: "string", args: "string[]" },
  is_nanos_world_running: {},
} as const satisfies Record<keyof HostCommands, Record<string, string>>;
