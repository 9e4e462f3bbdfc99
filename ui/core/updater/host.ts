/** The event a download reports on. */
export const DOWNLOAD_EVENT = "updater-download";

/** What `updater_check` resolves with when the feed has a newer version (null otherwise). */
export type { FoundUpdate } from "../bridge/commands.generated";

export type DownloadEvent =
  | { id: number; event: "Started"; contentLength: number | null }
  | { id: number; event: "Progress"; chunkLength: number }
  | { id: number; event: "Finished" };

export function isDownloadEvent(payload: unknown): payload is DownloadEvent {
  if (typeof payload !== "object" || payload === null) return false;
  const p = payload as Record<string, unknown>;
  if (typeof p.id !== "number") return false;
  if (p.event === "Started") return p.contentLength === null || typeof p.contentLength === "number";
  if (p.event === "Progress") return typeof p.chunkLength === "number";
  return p.event === "Finished";
}
