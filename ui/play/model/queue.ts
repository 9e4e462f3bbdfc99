import type { ServerStatus } from "@/core/api/records";

export type { ServerStatus };

export type QueueStatus = "IDLE" | "WAITING" | "READY" | "LAUNCHING";

export interface FastPass {
  productName: string;
  expiresAt: string;
}

/** A queue record after normalisation; the idle state carries only `inQueue` and `status`. */
export interface QueueState {
  inQueue: boolean;
  status: QueueStatus;
  serverId?: string | null;
  position?: number | null;
  waitingCount?: number;
  priority?: boolean;
  launchToken?: string | null;
  readyExpiresAt?: string | null;
  fastPass?: FastPass | null;
}

export function idleQueueState(): QueueState {
  return { inQueue: false, status: "IDLE" };
}

function textOrNull(value: unknown): string | null {
  if (typeof value === "string") return value;
  if (typeof value === "number" && Number.isFinite(value)) return String(value);
  return null;
}

function numberOrNull(value: unknown): number | null {
  return typeof value === "number" && Number.isFinite(value) ? value : null;
}

function fastPassOrNull(value: unknown): FastPass | null {
  if (value === null || typeof value !== "object") return null;
  const record = value as Record<string, unknown>;
  return {
    productName: typeof record.productName === "string" ? record.productName : "",
    expiresAt: typeof record.expiresAt === "string" ? record.expiresAt : "",
  };
}

/**
 * Every queue record from the server passes through here: missing or null fields take their
 * defaults, and values of the wrong JSON type are treated as missing rather than trusted.
 */
export function normalizeQueueRecord(raw: unknown): QueueState {
  const record = raw !== null && typeof raw === "object" ? (raw as Record<string, unknown>) : {};
  const status: QueueStatus =
    record.status === "READY" ? "READY" : record.status === "WAITING" ? "WAITING" : "IDLE";
  return {
    inQueue: Boolean(record.inQueue),
    status,
    serverId: textOrNull(record.serverId),
    position: numberOrNull(record.position),
    waitingCount: numberOrNull(record.waitingCount) ?? 0,
    priority: Boolean(record.priority),
    launchToken: textOrNull(record.launchToken),
    readyExpiresAt: textOrNull(record.readyExpiresAt),
    fastPass: fastPassOrNull(record.fastPass),
  };
}

/** Width of the queue bar in percent. */
export function queueBarPercent(queue: QueueState): number {
  if (queue.status === "LAUNCHING") return 100;
  const p = queue.position ?? 0;
  const n = queue.waitingCount ?? 0;
  if (p > 0 && n > 0) {
    const raw = ((n - p + 1) / n) * 100;
    return Math.min(92, Math.max(8, raw));
  }
  return 18;
}

export function defaultServerStatus(): ServerStatus {
  return { online: false, players: 0, maxPlayers: 200, ping: 0 };
}

export type DownloadStatus = "idle" | "checking" | "ready" | "downloading";

export interface DownloadState {
  status: DownloadStatus;
  progress: number;
  speed?: string;
  currentFile?: string;
}
