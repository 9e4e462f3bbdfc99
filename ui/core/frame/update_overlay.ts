import { create } from "zustand";
import type { TarnwickApi } from "../bridge";
import { t } from "../i18n";
import { toast } from "../toasts";

export interface UpdateOverlayState {
  /** Whole percentage while a download runs, null otherwise. */
  progress: number | null;
  /** Downloaded and waiting for the restart. */
  ready: boolean;
  newVersion: string;
  currentVersion: string;
}

export const initialUpdateOverlay: UpdateOverlayState = {
  progress: null,
  ready: false,
  newVersion: "",
  currentVersion: "",
};

export const useUpdateOverlay = create<UpdateOverlayState>()(() => ({ ...initialUpdateOverlay }));

export type OverlayPhase = "hidden" | "downloading" | "ready";

export function overlayPhase(state: Pick<UpdateOverlayState, "progress" | "ready">): OverlayPhase {
  if (state.ready) return "ready";
  return state.progress !== null ? "downloading" : "hidden";
}

/** Filled width of the download bar: the percentage, but a sliver at 0 % so the bar reads as started. */
export function barWidth(percent: number): number {
  return percent === 0 ? 4 : percent;
}

/** Progress as read out: in steps of ten, so that a screen reader is not talking over every percent. */
export function spokenPercent(percent: number): number {
  return Math.floor(percent / 10) * 10;
}

function versionOf(info: unknown): string {
  const version =
    typeof info === "object" && info !== null ? (info as { version?: unknown }).version : undefined;
  return typeof version === "string" ? version : "";
}

export const overlayActions = {
  available(info: unknown) {
    useUpdateOverlay.setState({ progress: 0, newVersion: versionOf(info) });
  },
  progress(info: unknown) {
    const percent =
      typeof info === "object" && info !== null
        ? Number((info as { percent?: unknown }).percent)
        : NaN;
    if (!Number.isFinite(percent)) return;
    useUpdateOverlay.setState({ progress: Math.round(percent) });
  },
  downloaded() {
    useUpdateOverlay.setState({ progress: null, ready: true });
  },
  error(message: unknown) {
    useUpdateOverlay.setState({ progress: null, ready: false });
    toast.error(
      t("layout:update.errorTitle"),
      typeof message === "string" ? message : String(message ?? ""),
    );
  },
};

// The updater's listener lists never shrink, so each page's api is subscribed to once only, even
// when the frame mounts twice (development double effects, tests).
const connected = new WeakSet<object>();

/**
 * Wires the overlay to the updater notifications and asks for one check now, on top of the
 * schedule. Also reads the running version for the version line.
 */
export function connectUpdateOverlay(api: TarnwickApi): void {
  if (connected.has(api)) return;
  connected.add(api);
  api.updater.onUpdateAvailable(overlayActions.available);
  api.updater.onDownloadProgress(overlayActions.progress);
  api.updater.onUpdateDownloaded(overlayActions.downloaded);
  api.updater.onUpdateError(overlayActions.error);
  void api.updater.check();
}
