import { apiBaseUrl, apiOrigin } from "./config";

/** An absolute address for an image text of a server record, or null when there is none. */
export function mediaUrl(
  text: string | null | undefined,
  base: string = apiBaseUrl,
): string | null {
  if (!text) return null;
  if (/^https?:\/\//i.test(text)) return text;
  return apiOrigin(base) + (text.startsWith("/") ? text : `/${text}`);
}
