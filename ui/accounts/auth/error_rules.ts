// How the sign-in screens turn a refused request into the toast's message. These screens read
// the server's `message` themselves rather than going through the shared extraction, because
// sign-in shows only the first text of a list while the other screens run the texts together.

import { isApiError } from "@/core/api/client";

export type ServerMessage = unknown;

/** The `message` of the server's error body; nothing when the server did not answer. */
export function serverMessage(failure: unknown): ServerMessage {
  if (!isApiError(failure) || failure.status === undefined) return undefined;
  const body = failure.body;
  return typeof body === "object" && body !== null
    ? (body as { message?: unknown }).message
    : undefined;
}

const texts = (message: ServerMessage): string[] | null =>
  Array.isArray(message) ? message.filter((m): m is string => typeof m === "string") : null;

/** Sign-in: the first item of a list, the text itself, else the fallback. */
export function signInErrorMessage(message: ServerMessage, fallback: string): string {
  const list = texts(message);
  if (list) return list[0] || fallback;
  if (typeof message === "string" && message.trim() !== "") return message;
  return fallback;
}

/** Registration, codes and reset: a list's texts one after the other with nothing between. */
export function runTogetherErrorMessage(message: ServerMessage, fallback: string): string {
  const list = texts(message);
  if (list) return list.join("") || fallback;
  if (typeof message === "string" && message.trim() !== "") return message;
  return fallback;
}
