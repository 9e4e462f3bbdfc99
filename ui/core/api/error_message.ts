import { isApiError } from "./client";

/**
 * A display text for a failure: the server's `message`, else the operation's fallback. A failure
 * the server never answered (no connection, time-out) only reaches the console: the transport's
 * own English text means nothing to a player.
 */
export function errorMessage(failure: unknown, fallback: string): string {
  if (!isApiError(failure) || failure.status === undefined) {
    if (failure !== undefined)
      console.error("No server message, showing the fallback text:", failure);
    return fallback;
  }
  const body = failure.body;
  let message: unknown =
    typeof body === "object" && body !== null && "message" in body
      ? (body as { message: unknown }).message
      : undefined;
  if (Array.isArray(message))
    message = message.filter((item) => typeof item === "string").join(" ");
  return typeof message === "string" && message.trim() !== "" ? message : fallback;
}
