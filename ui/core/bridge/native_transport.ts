import type { Transport } from "./types";

/** What the host hands to `window.__tarnwickReceive`: a reply to a command, or an event. */
type HostMessage =
  | { id: number; ok: true; value?: unknown }
  | { id: number; ok: false; error?: unknown }
  | { event: string; payload?: unknown };

interface WebView2Channel {
  webview?: {
    postMessage(text: string): void;
    addEventListener(type: "message", listener: (event: { data: unknown }) => void): void;
  };
}

declare global {
  interface Window {
    __tarnwickReceive?: (message: unknown) => void;
    chrome?: WebView2Channel;
  }
}

type Poster = (text: string) => void;

/**
 * The WebKitGTK host keeps its channel in a script world of its own, which answers a hello event
 * at once (events are dispatched synchronously) and takes requests as events; it tells the host
 * which frame sent them.
 */
function webkitPoster(win: Window): Poster | null {
  let answered = false;
  const here = () => (answered = true);
  win.addEventListener("tarnwick-channel-here", here);
  win.dispatchEvent(new Event("tarnwick-channel-hello"));
  win.removeEventListener("tarnwick-channel-here", here);
  if (!answered) return null;
  return (text) => win.dispatchEvent(new CustomEvent("tarnwick-request", { detail: text }));
}

function findPoster(win: Window): Poster | null {
  if (typeof win.addEventListener === "function") {
    const webkit = webkitPoster(win);
    if (webkit) return webkit;
  }
  const webview = win.chrome?.webview;
  if (webview) return (text) => webview.postMessage(text);
  return null;
}

const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

function wellFormed(text: string): string {
  return text.replace(LONE_SURROGATE, "\uFFFD");
}

/**
 * The request as the host reads it: id first, so that even a text it cannot parse is answered,
 * and no lone surrogate (half an emoji typed into a field), whose `\udXXX` escape the host's JSON
 * parser rightly refuses; each becomes U+FFFD, in keys and values alike.
 */
export function requestText(id: number, cmd: string, args: Record<string, unknown>): string {
  return JSON.stringify({ id, cmd, args }, (_key, value: unknown) => {
    if (typeof value === "string") return wellFormed(value);
    if (typeof value !== "object" || value === null || Array.isArray(value)) return value;
    const entries = Object.entries(value);
    if (!entries.some(([key]) => wellFormed(key) !== key)) return value;
    return Object.fromEntries(entries.map(([key, inner]) => [wellFormed(key), inner]));
  });
}

function decode(message: unknown): HostMessage | null {
  let value = message;
  if (typeof value === "string") {
    try {
      value = JSON.parse(value);
    } catch {
      return null;
    }
  }
  if (typeof value !== "object" || value === null) return null;
  return value as HostMessage;
}

/**
 * The product transport: `{id, cmd, args}` texts to the host, replies matched back by id, events
 * fanned out to local subscribers. Subscribing needs no round trip: the host emits every event to
 * the page and the page keeps the listener lists.
 */
export function createNativeTransport(win: Window = window): Transport {
  const pending = new Map<
    number,
    { resolve(value: unknown): void; reject(error: unknown): void }
  >();
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  let nextId = 1;
  const post = findPoster(win);

  const receive = (raw: unknown) => {
    const message = decode(raw);
    if (!message) return;
    if ("event" in message && typeof message.event === "string") {
      for (const listener of [...(listeners.get(message.event) ?? [])]) {
        try {
          listener(message.payload ?? null);
        } catch (error) {
          // One faulty subscriber must not keep the event from the others.
          console.error(`Host event handler for ${message.event} failed:`, error);
        }
      }
      return;
    }
    if ("id" in message && typeof message.id === "number") {
      const waiter = pending.get(message.id);
      if (!waiter) return;
      pending.delete(message.id);
      if (message.ok) waiter.resolve(message.value ?? null);
      else waiter.reject(message.error ?? "Host command failed");
    }
  };

  win.__tarnwickReceive = receive;
  win.chrome?.webview?.addEventListener("message", (event) => receive(event.data));

  return {
    invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
      if (!post) return Promise.reject("The launcher host is not reachable from this page.");
      const id = nextId++;
      return new Promise<T>((resolve, reject) => {
        pending.set(id, { resolve: resolve as (value: unknown) => void, reject });
        try {
          post(requestText(id, cmd, args));
        } catch (error) {
          pending.delete(id);
          reject(error instanceof Error ? error.message : String(error));
        }
      });
    },
    listen(event, handler) {
      let set = listeners.get(event);
      if (!set) listeners.set(event, (set = new Set()));
      // A wrapper per subscription so the same handler can subscribe twice and end each on its own.
      const entry = (payload: unknown) => handler(payload);
      set.add(entry);
      return Promise.resolve(() => {
        listeners.get(event)?.delete(entry);
      });
    },
  };
}
