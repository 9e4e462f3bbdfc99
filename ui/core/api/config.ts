/** Build settings of the Web API client. */
const DEFAULT_API_BASE_URL = "http://127.0.0.1:8787/api";
const DEFAULT_SITE_URL = "http://127.0.0.1:8787";

export const apiBaseUrl: string = import.meta.env.VITE_API_BASE_URL || DEFAULT_API_BASE_URL;
export const siteUrl: string = import.meta.env.VITE_SITE_URL || DEFAULT_SITE_URL;

/** The web API origin: the base URL without its trailing "/api" or "/api/". */
export function apiOrigin(base: string = apiBaseUrl): string {
  return base.replace(/\/api\/?$/, "");
}
