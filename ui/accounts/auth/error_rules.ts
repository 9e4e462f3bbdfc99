// How the sign-in screens turn a refused request into the toast's message. These screens read
// the server's `message` themselves rather than going through the shared extraction, because
// sign-in shows only the first text of a list while the other screens run the texts together.

export type ServerMessage = unknown;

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
