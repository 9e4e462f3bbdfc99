/** Keys of the texts an update failure may show; the host's own English message is shown otherwise. */
export const UPDATER_ERROR_KEYS = {
  signature: "app:updater.signatureMismatch",
  network: "app:updater.networkError",
  unknown: "app:updater.unknownError",
} as const;

const NETWORK_WORDS = ["network", "fetch", "request", "http"];

/** The failure's own text: its message, else the value itself as text, else the empty text. */
export function errorMessage(error: unknown): string {
  if (error === null || error === undefined) return "";
  if (typeof error === "string") return error;
  if (
    typeof error === "object" &&
    "message" in error &&
    typeof (error as { message: unknown }).message === "string"
  ) {
    return (error as { message: string }).message;
  }
  return String(error);
}

/** What the user reads for a failed check, download or install, in the current language. */
export function updaterErrorText(error: unknown, translate: (key: string) => string): string {
  const message = errorMessage(error);
  const lower = message.toLowerCase();
  if (lower.includes("signature")) return translate(UPDATER_ERROR_KEYS.signature);
  if (NETWORK_WORDS.some((word) => lower.includes(word)))
    return translate(UPDATER_ERROR_KEYS.network);
  if (message !== "") return message;
  return translate(UPDATER_ERROR_KEYS.unknown);
}
