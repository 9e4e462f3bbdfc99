import { isApiError } from "./client";

/** A display text for a failure: the server's `message`, else the transport's text, else the fallback. */
export function errorMessage(failure: unknown, fallback: string): string {
  let message: unknown;
  if (isApiError(failure) && failure.status !== undefined) {
    // The server answered: only its `message` counts; our own status text is no help to a user.
    const body = failure.body;
    if (typeof body === "object" && body !== null && "message" in body) message = (body as { message: unknown }).message;
  } else if (failure instanceof Error) {
    message = failure.message;
  } else if (typeof failure === "string") {
    message = failure;
  }
  if (Array.isArray(message)) message = message.filter((item) => typeof item === "string").join(" ");
  return typeof message === "string" && message.trim() !== "" ? message : fallback;
}
