import { create } from "zustand";
import type { TarnwickApi } from "@/core/bridge";
import { getAssetManifest } from "../api/get_asset_manifest";
import { getQueueStatus } from "../api/get_queue_status";
import { getServerStatus } from "../api/get_server_status";
import { joinQueue } from "../api/join_queue";
import { leaveQueue } from "../api/leave_queue";
import { queueStreamUrl } from "../api/queue_stream";
import { buildLaunchArguments, steamLaunchUrl } from "../model/launch_arguments";
import {
  defaultServerStatus,
  idleQueueState,
  normalizeQueueRecord,
  type DownloadState,
  type QueueState,
  type ServerStatus,
} from "../model/queue";

export type ToastKind = "error" | "warning" | "success" | "info";

export interface QueueStreamHandlers {
  /** One event named `name` with its raw data text. */
  onEvent(name: string, data: string): void;
  onError(): void;
}

export interface QueueStreamHandle {
  close(): void;
}

/** Opens an event stream without custom headers; throws when it cannot be opened at all. */
export type OpenQueueStream = (
  url: string,
  eventNames: string[],
  handlers: QueueStreamHandlers,
) => QueueStreamHandle;

export interface PlayDeps {
  bridge(): TarnwickApi;
  /** The session's bearer token, or null without a session. */
  authToken(): string | null;
  apiBaseUrl(): string;
  openQueueStream: OpenQueueStream;
  /** Shows a toast; title and body are already translated texts. */
  toast(kind: ToastKind, title: string, message?: string): void;
  translate(key: string): string;
  /** Error message extraction with a fallback text. */
  errorMessage(failure: unknown, fallback: string): string;
  log(line: string, error: unknown): void;
}

export interface PlayState {
  serverStatus: ServerStatus;
  downloadState: DownloadState;
  queueState: QueueState;
  checkForUpdates(gameServerId?: string | null): Promise<void>;
  launchGame(gameServerId?: string | null): Promise<void>;
  refreshQueue(): Promise<void>;
  leaveQueue(): Promise<void>;
  /** The session ended: the queue watch stops and nothing started for it may carry on. */
  endSession(): void;
  setDownloadState(partial: Partial<DownloadState>): void;
}

export const QUEUE_POLL_INTERVAL_MS = 2000;

/** Marks the launch step's "no host or port" failure, which has a text of its own. */
class ServerInfoUnavailable extends Error {}

function hasEndpoint(
  status: ServerStatus | null | undefined,
): status is ServerStatus & { host: string; port: number } {
  return (
    !!status &&
    typeof status.host === "string" &&
    status.host !== "" &&
    typeof status.port === "number" &&
    Number.isFinite(status.port) &&
    status.port > 0
  );
}

function asServerStatus(value: unknown): ServerStatus {
  return value !== null && typeof value === "object"
    ? (value as ServerStatus)
    : defaultServerStatus();
}

export function createPlayStore(deps: PlayDeps) {
  // Watch state: outside the observable state because views have no business redrawing on it.
  let stream: QueueStreamHandle | null = null;
  let pollTimer: ReturnType<typeof setInterval> | null = null;
  let lastLaunchedToken: string | null = null;
  // Bumped whenever a watch stops, so a poll answer that arrives after its watch ended (a leave,
  // an admission, a newer watch) cannot bring back a queue state that nothing follows any more.
  let watchGeneration = 0;
  // Only the newest check may store its server status; an older one can answer last.
  let checkGeneration = 0;
  // Bumped at sign-out: a join or launch still under way belongs to a session that has ended.
  let sessionGeneration = 0;
  // Bumped when the player leaves: a launch step still waiting belongs to a queue they left.
  let launchGeneration = 0;
  // The game server the player joined: the game connects there, whichever project the hub shows
  // by the time the admission comes.
  let queuedServerId: string | null = null;
  // The game server `serverStatus` was read for; the hub replaces it when the player switches.
  let statusServerId: string | null = null;
  // One queue poll at a time; a tick that finds one still out waits for the next tick.
  let pollInFlight: Promise<void> | null = null;
  // Every queue update (poll or stream event) is numbered when it is asked for or arrives; one
  // older than the newest already stored is stale and never moves the place back.
  let updateCount = 0;
  let storedUpdate = 0;

  const t = deps.translate;

  return create<PlayState>()((set, get) => {
    const stopWatch = () => {
      watchGeneration += 1;
      if (stream) {
        const open = stream;
        stream = null;
        open.close();
      }
      if (pollTimer !== null) {
        clearInterval(pollTimer);
        pollTimer = null;
      }
    };

    const readGamePath = async (): Promise<string> => {
      const value = await deps.bridge().store.get("gamePath");
      return typeof value === "string" ? value : "";
    };

    const startGame = async (gamePath: string, args: string[]) => {
      const api = deps.bridge();
      try {
        await api.game.launchNanosWorld(gamePath, args);
      } catch (hostFailure) {
        try {
          await api.shell.openExternal(steamLaunchUrl(args));
        } catch {
          // The host's reason says more about the machine than Steam's refusal does.
          throw hostFailure;
        }
      }
    };

    /** The connection address of the server the player queued for. */
    const connectionInfo = async (serverId: string | null): Promise<ServerStatus> => {
      const held = get().serverStatus;
      if (hasEndpoint(held) && (serverId === null || serverId === statusServerId)) return held;
      return asServerStatus(await getServerStatus(serverId));
    };

    const launchStep = async (gamePath: string, record: QueueState) => {
      const session = sessionGeneration;
      const launch = launchGeneration;
      const ended = () => session !== sessionGeneration || launch !== launchGeneration;
      if (!gamePath) {
        deps.toast("error", t("app:game.installRequiredTitle"), t("app:game.installRequiredBody"));
        return;
      }
      const token = record.launchToken;
      if (!token || token === lastLaunchedToken) return;
      // Set before the first wait: an admission delivered again meanwhile sees this token.
      lastLaunchedToken = token;
      stopWatch();
      set({ queueState: { ...record, inQueue: true, status: "LAUNCHING", position: null } });
      try {
        const serverId = queuedServerId ?? record.serverId ?? null;
        const info = await connectionInfo(serverId);
        if (ended()) return;
        if (!hasEndpoint(info)) throw new ServerInfoUnavailable();
        const args = buildLaunchArguments({
          host: info.host,
          port: info.port,
          token,
          serverId: record.serverId ?? null,
        });
        const running = await deps
          .bridge()
          .game.isNanosWorldRunning()
          .catch(() => false);
        if (ended()) return;
        if (!running) await startGame(gamePath, args);
        queuedServerId = null;
        // The hub may show another project's server by now: its status is not replaced.
        if (statusServerId === null || statusServerId === serverId) {
          statusServerId = serverId;
          set({ queueState: idleQueueState(), serverStatus: info });
        } else {
          set({ queueState: idleQueueState() });
        }
      } catch (failure) {
        deps.log("Launch failed:", failure);
        if (ended()) return;
        lastLaunchedToken = null;
        set({ queueState: idleQueueState() });
        const message =
          failure instanceof ServerInfoUnavailable
            ? t("app:game.serverInfoUnavailable")
            : deps.errorMessage(failure, t("app:game.launchFailedGenericFallback"));
        deps.toast("error", t("app:game.launchFailedTitle"), message);
      }
    };

    /** Stores one queue update numbered `order`; an update older than the stored one is dropped. */
    const handleUpdate = async (raw: unknown, order: number) => {
      if (order < storedUpdate) return;
      storedUpdate = order;
      const record = normalizeQueueRecord(raw);
      set({ queueState: record });
      if (!record.inQueue) {
        stopWatch();
        return;
      }
      if (record.status === "READY" && record.launchToken) {
        stopWatch();
        const session = sessionGeneration;
        const gamePath = await readGamePath();
        if (session === sessionGeneration) await launchStep(gamePath, record);
      }
    };

    /** One poll; `generation` ties it to the watch that asked for it. */
    const poll = (generation: number | null): Promise<void> => {
      if (pollInFlight) return pollInFlight;
      const serverId = get().queueState.serverId;
      if (!serverId) return Promise.resolve();
      const session = sessionGeneration;
      const order = ++updateCount;
      pollInFlight = (async () => {
        try {
          const raw = await getQueueStatus(serverId);
          if (
            session !== sessionGeneration ||
            (generation !== null && generation !== watchGeneration)
          )
            return;
          await handleUpdate(raw, order);
        } finally {
          pollInFlight = null;
        }
      })();
      return pollInFlight;
    };

    const startPolling = () => {
      if (pollTimer !== null) clearInterval(pollTimer);
      const generation = watchGeneration;
      pollTimer = setInterval(() => {
        poll(generation).catch(() => {
          // A failed poll is retried by the next tick.
        });
      }, QUEUE_POLL_INTERVAL_MS);
    };

    const startWatch = (serverId: string) => {
      stopWatch();
      const token = deps.authToken();
      if (!token) {
        startPolling();
        return;
      }
      const url = queueStreamUrl(deps.apiBaseUrl(), token, serverId);
      const generation = watchGeneration;
      let handle: QueueStreamHandle | null = null;
      const current = () => handle !== null && stream === handle && generation === watchGeneration;
      try {
        handle = deps.openQueueStream(url, ["queue"], {
          onEvent(name, data) {
            if (!current() || name !== "queue") return;
            let record: unknown;
            try {
              record = JSON.parse(data);
            } catch {
              poll(generation).catch(() => {
                // Ignored like any other poll failure; the stream goes on.
              });
              return;
            }
            handleUpdate(record, ++updateCount).catch(() => {
              // Nothing here may end the watch; the next event or poll carries on.
            });
          },
          onError() {
            if (!current()) return;
            // One fall-back per watch: the stream is closed for good and polling takes over.
            stream = null;
            handle?.close();
            startPolling();
          },
        });
      } catch {
        startPolling();
        return;
      }
      stream = handle;
    };

    return {
      serverStatus: defaultServerStatus(),
      downloadState: { status: "idle", progress: 0 },
      queueState: idleQueueState(),

      async checkForUpdates(gameServerId) {
        const generation = ++checkGeneration;
        set({ downloadState: { status: "checking", progress: 0 } });
        try {
          const [status, manifest] = await Promise.all([
            getServerStatus(gameServerId)
              .then(asServerStatus)
              .catch((failure: unknown) => {
                deps.log("Failed to fetch server status:", failure);
                return defaultServerStatus();
              }),
            getAssetManifest().catch((failure: unknown) => {
              deps.log("Failed to fetch asset manifest:", failure);
              return { needsUpdate: false };
            }),
          ]);
          if (generation === checkGeneration) {
            statusServerId = gameServerId ?? null;
            set({ serverStatus: status });
          }
          if (manifest?.needsUpdate === true) {
            deps.toast("warning", t("app:game.filesUpdateTitle"), t("app:game.filesUpdateBody"));
          }
        } catch (failure) {
          deps.log("checkForUpdates failed:", failure);
        } finally {
          if (generation === checkGeneration)
            set({ downloadState: { status: "ready", progress: 100 } });
        }
      },

      async launchGame(gameServerId) {
        const session = sessionGeneration;
        try {
          const gamePath = await readGamePath();
          if (!gamePath) {
            deps.toast(
              "error",
              t("app:game.installRequiredTitle"),
              t("app:game.installRequiredBody"),
            );
            return;
          }
          const api = deps.bridge();
          const found = await api.game.checkNanosWorld(gamePath).catch(() => false);
          if (!found) {
            deps.toast("error", t("app:game.notFoundTitle"), t("app:game.notFoundBody"));
            return;
          }
          const running = await api.game.isNanosWorldRunning().catch(() => false);
          if (running) {
            deps.toast("info", t("app:game.alreadyRunningTitle"), t("app:game.alreadyRunningBody"));
            return;
          }
          if (!gameServerId) {
            deps.toast(
              "error",
              t("app:game.serverUnavailableTitle"),
              t("app:game.serverUnavailableBody"),
            );
            return;
          }
          const order = ++updateCount;
          const record = normalizeQueueRecord(await joinQueue(gameServerId));
          if (session !== sessionGeneration) return;
          queuedServerId = gameServerId;
          storedUpdate = order;
          set({ queueState: record });
          if (record.status === "READY" && record.launchToken) {
            await launchStep(gamePath, record);
            return;
          }
          startWatch(gameServerId);
        } catch (failure) {
          deps.log("Launch failed:", failure);
          if (session !== sessionGeneration) return;
          deps.toast(
            "error",
            t("app:game.launchFailedTitle"),
            deps.errorMessage(failure, t("app:game.launchFailedFallback")),
          );
        }
      },

      refreshQueue() {
        return poll(null);
      },

      async leaveQueue() {
        const serverId = get().queueState.serverId;
        // Stopped first so no poll lands while the request is out, and no launch starts a game
        // for the queue being left.
        stopWatch();
        launchGeneration += 1;
        queuedServerId = null;
        try {
          if (serverId) await leaveQueue(serverId);
        } finally {
          stopWatch();
          set({ queueState: idleQueueState() });
        }
      },

      endSession() {
        sessionGeneration += 1;
        stopWatch();
        queuedServerId = null;
        lastLaunchedToken = null;
        set({ queueState: idleQueueState() });
      },

      setDownloadState(partial) {
        set({ downloadState: { ...get().downloadState, ...partial } });
      },
    };
  });
}

export type PlayStore = ReturnType<typeof createPlayStore>;
