import { hostApi } from "./commands.generated";
import type {
  CallArgs,
  CommandResult,
  HostCommand,
  Json,
  TarnwickApi,
  Transport,
  UpdaterMembers,
} from "./types";

// The bridge's types go out with the calls they describe; the folder's entry re-exports this file.
export type * from "./types";
export type * from "./commands.generated";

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
  status: () => ({ phase: "idle", last: null }),
};

function onDeepLink(transport: Transport, handler: (url: string) => void): () => void {
  let ended = false;
  const established: Array<() => void> = [];
  for (const event of DEEP_LINK_EVENTS) {
    let subscribing: Promise<() => void>;
    try {
      subscribing = transport.listen(event, (urls) => {
        for (const url of urls) {
          if (ended) return;
          handler(url);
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

/** A declared host command on `transport`, its arguments and result typed by the contract. */
export function invokeCommand<C extends HostCommand>(
  transport: Transport,
  cmd: C,
  ...args: CallArgs<C>
): Promise<CommandResult<C>> {
  return transport.invoke<CommandResult<C>>(cmd, args[0]);
}

/** Builds `window.api` on a transport. */
export function createApi(
  transport: Transport,
  updater: UpdaterFactory | null = null,
): TarnwickApi {
  const run = <C extends HostCommand>(cmd: C, ...args: CallArgs<C>) =>
    invokeCommand(transport, cmd, ...args);
  const members = hostApi(run);
  return {
    ...members,
    store: {
      ...members.store,
      async get<T = Json>(key: string) {
        const reply = await run("store_get", { key });
        return reply && reply.found ? (reply.value as T) : undefined;
      },
      set: (key, value) => run("store_set", { key, value: value as Json }).then(() => undefined),
    },
    updater: updater ? updater(transport) : idleUpdater,
    onDeepLink: (handler) => onDeepLink(transport, handler),
  };
}
