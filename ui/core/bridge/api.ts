import type { Json, TarnwickApi, Transport, UpdaterMembers } from "./types";

export const DEEP_LINK_EVENTS = ["deep-link://new-url", "deep-link-urls"] as const;

export type UpdaterFactory = (transport: Transport) => UpdaterMembers;

/**
 * Stands in until ui/core/updater is plugged into the assembly: nothing is ever found, and the
 * members keep their never-reject promise.
 */
export const idleUpdater: UpdaterMembers = {
  check: () => Promise.resolve("up-to-date"),
  install: () => Promise.resolve(),
  onUpdateAvailable: () => {},
  onUpdateDownloaded: () => {},
  onDownloadProgress: () => {},
  onUpdateError: () => {},
};

function onDeepLink(transport: Transport, handler: (url: string) => void): () => void {
  let ended = false;
  const established: Array<() => void> = [];
  for (const event of DEEP_LINK_EVENTS) {
    let subscribing: Promise<() => void>;
    try {
      subscribing = transport.listen(event, (payload) => {
        if (ended || !Array.isArray(payload)) return;
        for (const url of payload) {
          if (ended) return;
          if (typeof url === "string") handler(url);
        }
      });
    } catch {
      continue; // a subscription that cannot be set up is dropped; the other one still works
    }
    subscribing.then(
      (unlisten) => {
        // Ended while this one was still being set up: remove it now that it exists.
        if (ended) unlisten();
        else established.push(unlisten);
      },
      () => {},
    );
  }
  return () => {
    if (ended) return;
    ended = true;
    for (const unlisten of established.splice(0)) unlisten();
  };
}

/** Builds `window.api` on a transport. */
export function createApi(
  transport: Transport,
  updater: UpdaterFactory | null = null,
): TarnwickApi {
  const run = <T>(cmd: string, args?: Record<string, unknown>) => transport.invoke<T>(cmd, args);
  return {
    window: {
      minimize: () => run<void>("window_minimize").then(() => undefined),
      close: () => run<void>("window_close").then(() => undefined),
    },
    store: {
      async get<T = Json>(key: string) {
        const reply = await run<{ found?: boolean; value?: T } | null>("store_get", { key });
        return reply && reply.found ? (reply.value as T) : undefined;
      },
      set: (key, value) => run<void>("store_set", { key, value }).then(() => undefined),
      delete: (key) => run<void>("store_delete", { key }).then(() => undefined),
    },
    dialog: {
      selectFolder: () => run<string | null>("dialog_select_folder").then((path) => path ?? null),
    },
    shell: {
      openExternal: (url) => run<void>("shell_open", { url }).then(() => undefined),
    },
    app: {
      getVersion: () => run<string>("app_get_version"),
      openLogsFolder: () => run<void>("app_open_logs_folder").then(() => undefined),
    },
    game: {
      findNanosWorld: () => run<string | null>("find_nanos_world").then((path) => path ?? null),
      checkNanosWorld: (folder) => run<boolean>("check_nanos_world", { folderPath: folder }),
      isNanosWorldRunning: () => run<boolean>("is_nanos_world_running"),
      launchNanosWorld: (folder, args) =>
        run<null>("launch_nanos_world", { folderPath: folder, args }).then(() => null),
    },
    updater: updater ? updater(transport) : idleUpdater,
    onDeepLink: (handler) => onDeepLink(transport, handler),
  };
}
