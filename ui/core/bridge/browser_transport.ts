import { HOST_COMMAND_ARGS, HOST_COMMAND_RESULTS, STAND_IN_ANSWERS } from "./commands.generated";
import type {
  CommandArgs,
  CommandResult,
  HostCommand,
  HostEvent,
  HostEvents,
  Transport,
} from "./types";

/**
 * The browser stand-in of the host, for development and Chromium journeys only: the settings
 * store lives in local storage, the game folder is a fake one, and opened addresses are recorded.
 * It is loaded only when the build sets VITE_BRIDGE to "browser"; the product bundle never has it.
 */

const STORE_PREFIX = "tarnwick-standin:store:";
const OPENED_KEY = "tarnwick-standin:opened";
const GAME_FOLDER_KEY = "tarnwick-standin:game-folder";
const PICKED_FOLDER_KEY = "tarnwick-standin:picked-folder";
export const FAKE_GAME_FOLDER = "C:\\Games\\NanosWorld";

type Handler = (args: Record<string, unknown>) => unknown;

const capturing = new WeakSet<Window>();
const linkOpeners = new WeakMap<Window, (url: string) => void>();

export interface StandInControls {
  /** Emits a host event, as the host would. */
  emit<E extends HostEvent>(event: E, payload: HostEvents[E]): void;
  /** Addresses handed to the system browser, oldest first; kept across reloads. */
  openedUrls(): string[];
  /** Every command the page sent in this page load, in order. */
  calls(): Array<{ cmd: string; args: Record<string, unknown> }>;
  /** The settings store as a plain object. */
  settings(): Record<string, unknown>;
  /** The folder that holds the fake game, or null for "not installed"; kept across reloads. */
  setGameFolder(folder: string | null): void;
  /** What the folder picker answers; null is a cancel. Kept across reloads. */
  setPickedFolder(folder: string | null): void;
  /** Replaces (or adds) one command's behaviour for this page load. */
  handle(cmd: string, handler: Handler): void;
  /** Whether the fake game is running. */
  setGameRunning(running: boolean): void;
}

declare global {
  interface Window {
    __tarnwickStandIn?: StandInControls;
  }
}

function readJson<T>(storage: Storage, key: string, fallback: T): T {
  const text = storage.getItem(key);
  if (text === null) return fallback;
  try {
    return JSON.parse(text) as T;
  } catch {
    return fallback;
  }
}

/**
 * The stand-in's answer to each declared command the contract does not answer itself
 * (`standIn` in src/bridge/commands.json); one left unanswered fails the type check.
 */
type StandInCommands = {
  [C in Exclude<HostCommand, keyof typeof STAND_IN_ANSWERS>]: (
    args: CommandArgs<C>,
  ) => CommandResult<C>;
};

/** The host's refusal of a call whose arguments the contract does not allow, or null. */
function argumentRefusal(cmd: HostCommand, args: Record<string, unknown>): string | null {
  const declared: Record<string, readonly [(value: unknown) => string | null, boolean]> =
    HOST_COMMAND_ARGS[cmd];
  for (const [name, [check, optional]] of Object.entries(declared)) {
    const value = args[name];
    let why: string | null = null;
    // An optional argument given as null counts as left out, as on the host.
    if (value === undefined || (optional && value === null)) {
      if (!optional) why = "missing required argument";
    } else {
      why = check(value);
    }
    if (why) return `invalid argument \`${name}\` for command \`${cmd}\`: ${why}`;
  }
  return null;
}

const isDeclared = (cmd: string): cmd is HostCommand => Object.hasOwn(HOST_COMMAND_ARGS, cmd);

export function createBrowserTransport(
  win: Window = window,
): Transport & { controls: StandInControls } {
  const storage = win.localStorage;
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const calls: Array<{ cmd: string; args: Record<string, unknown> }> = [];
  let running = false;

  const gameFolder = () => readJson<string | null>(storage, GAME_FOLDER_KEY, FAKE_GAME_FOLDER);

  const contractAnswers = Object.fromEntries(
    Object.entries(STAND_IN_ANSWERS).map(([cmd, answer]) => [cmd, () => answer]),
  );
  const answers: StandInCommands = {
    window_minimize: () => null,
    window_close: () => null,
    window_start_dragging: () => null,
    window_toggle_maximize: () => null,
    store_get: ({ key }) => {
      const text = storage.getItem(STORE_PREFIX + key);
      return text === null ? { found: false } : { found: true, value: JSON.parse(text) };
    },
    store_set: ({ key, value }) => {
      storage.setItem(STORE_PREFIX + key, JSON.stringify(value));
      return null;
    },
    store_delete: ({ key }) => {
      storage.removeItem(STORE_PREFIX + key);
      return null;
    },
    dialog_select_folder: () =>
      readJson<string | null>(storage, PICKED_FOLDER_KEY, FAKE_GAME_FOLDER),
    shell_open: ({ url }) => {
      storage.setItem(
        OPENED_KEY,
        JSON.stringify([...readJson<string[]>(storage, OPENED_KEY, []), url]),
      );
      return null;
    },
    app_get_version: () => "1.0.51",
    app_open_logs_folder: () => null,
    app_report_first_screen: () => null,
    // No host, no log: the interface's own facts, as the host would frame them.
    app_get_diagnostics: ({ interface: facts }) =>
      `== Diagnostic Tarnwick ==\nLauncher: 1.0.51 (navigateur)\n${facts}`,
    // Its console is the browser's own: nothing to forward.
    app_log_console: () => null,
    process_restart: () => {
      win.location.reload();
      return null;
    },
    find_nanos_world: () => gameFolder(),
    check_nanos_world: ({ folderPath }) => {
      const folder = gameFolder();
      return folder !== null && folderPath === folder;
    },
    launch_nanos_world: ({ folderPath }) => {
      if (folderPath !== gameFolder())
        throw "NanosWorld.exe introuvable dans le dossier configure.";
      running = true;
      return null;
    },
    is_nanos_world_running: () => running,
    // The feed never has anything newer here; a test that wants an update replaces these.
    updater_check: () => null,
    updater_download: () => {
      throw "No update to download.";
    },
    updater_install: () => {
      throw "No update to install.";
    },
    updater_take_rollback_notice: () => null,
  };
  const handlers = new Map<string, Handler>(
    Object.entries({ ...answers, ...contractAnswers }) as Array<[string, Handler]>,
  );

  const controls: StandInControls = {
    emit(event, payload) {
      for (const listener of [...(listeners.get(event) ?? [])]) listener(payload);
    },
    openedUrls: () => readJson<string[]>(storage, OPENED_KEY, []),
    calls: () => calls.map((call) => ({ ...call })),
    settings() {
      const out: Record<string, unknown> = {};
      for (let i = 0; i < storage.length; i++) {
        const key = storage.key(i);
        if (key?.startsWith(STORE_PREFIX))
          out[key.slice(STORE_PREFIX.length)] = JSON.parse(storage.getItem(key)!);
      }
      return out;
    },
    setGameFolder: (folder) => storage.setItem(GAME_FOLDER_KEY, JSON.stringify(folder)),
    setPickedFolder: (folder) => storage.setItem(PICKED_FOLDER_KEY, JSON.stringify(folder)),
    handle: (cmd, handler) => void handlers.set(cmd, handler),
    setGameRunning: (value) => void (running = value),
  };

  // The host opens links meant for a new window in the system browser; in Chromium the stand-in
  // records them instead, so a journey never leaves its page. One listener per window, speaking
  // for the newest stand-in (unit suites make a fresh one per test).
  linkOpeners.set(win, (url) => void handlers.get("shell_open")!({ url }));
  if (!capturing.has(win) && win.document) {
    capturing.add(win);
    win.document.addEventListener(
      "click",
      (event) => {
        const link = (event.target as Element | null)?.closest?.(
          "a[target=_blank]",
        ) as HTMLAnchorElement | null;
        if (!link || !/^(https?:|mailto:|tel:)/i.test(link.href)) return;
        event.preventDefault();
        linkOpeners.get(win)?.(link.href);
      },
      { capture: true },
    );
  }

  return {
    controls,
    async invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
      calls.push({ cmd, args });
      // Like the host's permission table: a command nobody answers is refused before anything runs.
      const handler = handlers.get(cmd);
      if (!handler) throw `Command ${cmd} not allowed.`;
      // Like the host: the declared arguments are checked before the command runs.
      const refused = isDeclared(cmd) ? argumentRefusal(cmd, args) : null;
      if (refused) throw refused;
      const value = await handler(args);
      // Like the host: an answer is checked against the command's declared result, so a test's
      // replacement answer cannot hand the interface a shape the host never would.
      const why = isDeclared(cmd) ? HOST_COMMAND_RESULTS[cmd](value) : null;
      if (why) throw `the host's answer to \`${cmd}\` does not have its declared type: ${why}`;
      return value as T;
    },
    listen(event, handler) {
      let set = listeners.get(event);
      if (!set) listeners.set(event, (set = new Set()));
      const entry = (payload: unknown) => handler(payload as HostEvents[typeof event]);
      set.add(entry);
      return Promise.resolve(() => void listeners.get(event)?.delete(entry));
    },
  };
}
