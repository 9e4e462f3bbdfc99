// The e-mail verification a registration left open, kept in the settings store so that a
// launcher closed before the code was entered reopens on the code entry.

export const PENDING_VERIFICATION_KEY = "pendingEmailVerification";
export const PENDING_VERIFICATION_LIFE_MS = 600_000;

export interface PendingEmailVerification {
  email: string;
  /** Milliseconds since 1970-01-01 UTC. */
  expiresAt: number;
}

export function newPendingVerification(email: string, now: number): PendingEmailVerification {
  return { email, expiresAt: now + PENDING_VERIFICATION_LIFE_MS };
}

export type StoredPending =
  | { kind: "none" }
  | { kind: "open"; email: string }
  /** Expired or malformed: the screen deletes it. */
  | { kind: "stale" };

/** Judges what the settings store holds; `stored` is undefined when the key is absent. */
export function judgePending(stored: unknown, now: number): StoredPending {
  if (stored === undefined) return { kind: "none" };
  if (stored !== null && typeof stored === "object") {
    const { email, expiresAt } = stored as Record<string, unknown>;
    if (
      typeof email === "string" &&
      email !== "" &&
      typeof expiresAt === "number" &&
      expiresAt > now
    ) {
      return { kind: "open", email };
    }
  }
  return { kind: "stale" };
}

let readAtStart: StoredPending | null = null;

/**
 * Reads the record once during start-up, beside the other start-up work, so the sign-in screen's
 * first frame already holds the right view instead of waiting a host round trip after it.
 */
export async function readPendingAtStart(): Promise<void> {
  try {
    readAtStart = judgePending(
      await window.api.store.get<unknown>(PENDING_VERIFICATION_KEY),
      Date.now(),
    );
  } catch {
    // The screen asks again itself, and reports what fails then.
    readAtStart = null;
  }
}

/** What the start-up read, until the first sign-in screen has taken it. */
export function pendingReadAtStart(): StoredPending | null {
  return readAtStart;
}

export function forgetPendingReadAtStart(): void {
  readAtStart = null;
}
