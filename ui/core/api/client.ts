import { LOCALE_STORAGE_KEY } from "../i18n";
import { apiBaseUrl } from "./config";

export const DEFAULT_TIMEOUT_MS = 15000;

export type ResponseKind = "json" | "bytes";
export type QueryValue = string | number | boolean | null | undefined;

export interface RequestOptions {
  query?: Record<string, QueryValue>;
  /** Overrides the 15000 ms default. */
  timeoutMs?: number;
  /** "bytes" gives the body as an ArrayBuffer (attachment downloads). */
  responseKind?: ResponseKind;
  /** Lets the Query cache cancel a read. */
  signal?: AbortSignal;
}

export interface ApiReply<T> {
  status: number;
  data: T;
}

/**
 * A request that did not end in 2xx. `status` and `body` are there when the server answered;
 * otherwise `message` is the transport's own text (no connection, time-out).
 */
export class ApiError extends Error {
  readonly status: number | undefined;
  readonly body: unknown;
  readonly path: string;

  constructor(message: string, path: string, status?: number, body?: unknown) {
    super(message);
    this.name = "ApiError";
    this.path = path;
    this.status = status;
    this.body = body;
  }
}

export function isApiError(value: unknown): value is ApiError {
  return value instanceof ApiError;
}

/** What the 401 rule runs; replaced in unit tests where a real reload cannot happen. */
export interface SessionExpiryHooks {
  deleteStoredToken(): Promise<void>;
  reload(): void;
}

const defaultExpiryHooks: SessionExpiryHooks = {
  deleteStoredToken: () => window.api.store.delete("authToken"),
  reload: () => window.location.reload(),
};

let expiryHooks: SessionExpiryHooks = defaultExpiryHooks;
let expiring: Promise<void> | null = null;
let token: string | null = null;

export function setSessionExpiryHooks(hooks: SessionExpiryHooks | null): void {
  expiryHooks = hooks ?? defaultExpiryHooks;
  expiring = null;
}

/** The session's bearer token, sent as `Authorization`; only the Session store and the 401 rule change it. */
export function setAuthToken(value: string | null): void {
  token = value || null;
}

/** The bearer token as it stands now, for the one reader that cannot send headers (the queue stream). */
export function authToken(): string | null {
  return token;
}

function storedLanguage(): string | null {
  try {
    const value = window.localStorage.getItem(LOCALE_STORAGE_KEY);
    return value && value.trim() !== "" ? value : null;
  } catch {
    return null;
  }
}

export function buildUrl(
  path: string,
  query?: Record<string, QueryValue>,
  base: string = apiBaseUrl,
): string {
  let url = base.replace(/\/+$/, "") + path;
  if (query) {
    const params = Object.entries(query)
      .filter(([, value]) => value !== undefined && value !== null)
      .map(([key, value]) => `${encodeURIComponent(key)}=${encodeURIComponent(String(value))}`);
    if (params.length) url += (url.includes("?") ? "&" : "?") + params.join("&");
  }
  return url;
}

/**
 * The session was refused: forget the token and restart the interface. Several refused requests
 * at once share one run, so a burst of 401s deletes the key once and reloads once.
 */
function expireSession(): Promise<void> {
  if (!expiring) {
    const hooks = expiryHooks;
    expiring = (async () => {
      try {
        await hooks.deleteStoredToken();
      } catch (error) {
        // Reload anyway: start-up asks "/auth/me" again, meets the 401 and deletes the token then.
        console.error("Could not delete the refused session token:", error);
      }
      setAuthToken(null);
      hooks.reload();
    })();
  }
  return expiring;
}

async function decodeBody(response: Response, kind: ResponseKind): Promise<unknown> {
  if (kind === "bytes" && response.ok) return response.arrayBuffer();
  const text = await response.text();
  if (text === "") return null;
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

async function send<T>(
  method: string,
  path: string,
  body: unknown,
  options: RequestOptions = {},
): Promise<ApiReply<T>> {
  const headers: Record<string, string> = {
    Accept: options.responseKind === "bytes" ? "*/*" : "application/json",
  };
  if (token) headers.Authorization = `Bearer ${token}`;
  const language = storedLanguage();
  if (language) headers["X-Lang"] = language;

  let payload: BodyInit | undefined;
  if (body instanceof FormData) {
    payload = body; // the browser writes the multipart boundary itself
  } else if (body !== undefined) {
    headers["Content-Type"] = "application/json";
    payload = JSON.stringify(body);
  }

  const timeoutMs = options.timeoutMs ?? DEFAULT_TIMEOUT_MS;
  const controller = new AbortController();
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    controller.abort();
  }, timeoutMs);
  const onCallerAbort = () => controller.abort();
  options.signal?.addEventListener("abort", onCallerAbort, { once: true });

  let failure: ApiError;
  try {
    const response = await fetch(buildUrl(path, options.query), {
      method,
      headers,
      body: payload,
      signal: controller.signal,
    });
    const data = await decodeBody(response, options.responseKind ?? "json");
    if (response.ok) return { status: response.status, data: data as T };
    failure = new ApiError(
      `Request failed with status ${response.status}`,
      path,
      response.status,
      data,
    );
  } catch (error) {
    if (options.signal?.aborted) throw options.signal.reason ?? error;
    failure = new ApiError(
      timedOut
        ? `Request timed out after ${timeoutMs} ms`
        : error instanceof Error
          ? error.message
          : String(error),
      path,
    );
  } finally {
    clearTimeout(timer);
    options.signal?.removeEventListener("abort", onCallerAbort);
  }

  if (failure.status === 401 && !path.startsWith("/auth/")) await expireSession();
  throw failure;
}

/** The Web API client: every server read and write goes through these four. */
export const api = {
  get: <T>(path: string, options?: RequestOptions) => send<T>("GET", path, undefined, options),
  post: <T>(path: string, body?: unknown, options?: RequestOptions) =>
    send<T>("POST", path, body, options),
  patch: <T>(path: string, body?: unknown, options?: RequestOptions) =>
    send<T>("PATCH", path, body, options),
  delete: <T>(path: string, options?: RequestOptions) =>
    send<T>("DELETE", path, undefined, options),
};
