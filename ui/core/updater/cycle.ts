import { invokeCommand } from "../bridge/api";
import type { Transport, UpdateCheckOutcome, UpdaterMembers, UpdateStatus } from "../bridge/types";
import { updaterErrorText } from "./error_text";
import { DOWNLOAD_EVENT, type FoundUpdate } from "./host";
import { downloadPercent } from "./progress";

export interface CycleOptions {
  /** Texts in the interface's language at the moment of the error. */
  translate: (key: string) => string;
  now?: () => number;
  log?: (prefix: string, text: string) => void;
}

type Listener<T> = (value: T) => void;

/**
 * The update cycle of one page load: check, download with progress, hold until installed.
 * The flags make cycles exclusive, and an update once held stays held for the life of the page,
 * so later cycles are "busy" until the launcher restarts into the new version. After a failed
 * install the next cycle offers the held update again (ready, no new download), so the player
 * may try again.
 */
export function createUpdateCycle(transport: Transport, options: CycleOptions) {
  const now = options.now ?? (() => Date.now());
  const log = options.log ?? ((prefix, text) => console.error(prefix, text));

  const state = {
    checking: false,
    downloading: false,
    held: false,
    installFailed: false,
    lastStart: 0,
  };
  let heldUpdate: FoundUpdate | null = null;
  let last: UpdateStatus["last"] = null;
  let checkError: string | null = null;
  const available: Array<Listener<{ version: string }>> = [];
  const downloaded: Array<Listener<{ version: string }>> = [];
  const progress: Array<Listener<{ percent: number }>> = [];
  const errors: Array<Listener<string>> = [];

  // One listener's fault must not end the update for the others.
  function tell<T>(list: Array<Listener<T>>, value: T) {
    for (const listener of [...list]) {
      try {
        listener(value);
      } catch (error) {
        console.error("Updater listener failed:", error);
      }
    }
  }

  async function download(update: FoundUpdate): Promise<void> {
    let total = 0;
    let received = 0;
    const unlisten = await transport.listen(DOWNLOAD_EVENT, (payload) => {
      if (payload.id !== update.id) return;
      if (payload.event === "Started") {
        total = payload.contentLength ?? 0;
      } else if (payload.event === "Progress") {
        received += payload.chunkLength;
        tell(progress, { percent: downloadPercent(received, total) });
      } else {
        tell(downloaded, { version: update.version });
      }
    });
    try {
      await invokeCommand(transport, "updater_download", { id: update.id });
    } finally {
      unlisten();
    }
  }

  async function check(): Promise<UpdateCheckOutcome> {
    const outcome = await runCheck();
    if (outcome !== "busy")
      last = { outcome, at: now(), error: outcome === "error" ? checkError : null };
    return outcome;
  }

  async function runCheck(): Promise<UpdateCheckOutcome> {
    if (state.held && state.installFailed && heldUpdate) {
      state.installFailed = false;
      state.lastStart = now();
      tell(downloaded, { version: heldUpdate.version });
      return "found";
    }
    if (state.checking || state.downloading || state.held) return "busy";
    state.checking = true;
    state.lastStart = now();
    try {
      const update = await invokeCommand(transport, "updater_check");
      if (!update) return "up-to-date";
      state.downloading = true;
      tell(available, { version: update.version });
      await download(update);
      heldUpdate = update;
      state.held = true;
      return "found";
    } catch (error) {
      const text = updaterErrorText(error, options.translate);
      log("Updater check/download failed:", text);
      checkError = text;
      tell(errors, text);
      return "error";
    } finally {
      state.checking = false;
      state.downloading = false;
    }
  }

  async function install(): Promise<void> {
    if (!heldUpdate) return;
    try {
      await invokeCommand(transport, "updater_install", { id: heldUpdate.id });
      // On Windows the installer ends this process; reaching this line means it is still here.
      await invokeCommand(transport, "process_restart");
    } catch (error) {
      const text = updaterErrorText(error, options.translate);
      log("Updater install failed:", text);
      last = { outcome: "error", at: now(), error: text };
      state.installFailed = true;
      tell(errors, text);
    }
  }

  const members: UpdaterMembers = {
    check,
    install,
    onUpdateAvailable: (listener) => void available.push(listener),
    onUpdateDownloaded: (listener) => void downloaded.push(listener),
    onDownloadProgress: (listener) => void progress.push(listener),
    onUpdateError: (listener) => void errors.push(listener),
    status: () => ({
      phase: state.checking
        ? "checking"
        : state.downloading
          ? "downloading"
          : state.held
            ? state.installFailed
              ? "install-failed"
              : "ready"
            : "idle",
      last: last && { ...last },
    }),
  };
  return { members, state: state as Readonly<typeof state> };
}
