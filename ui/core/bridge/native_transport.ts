import { HOST_EVENT_PAYLOADS, WIRE } from "./commands.generated";
import type { HostEvent, HostEvents, Transport } from "./types";

/** What the host hands to the page's receiver (`WIRE.receiveFunction`): a reply, or an event. */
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
    [WIRE.receiveFunction]?: (message: unknown) => void;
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
  win.addEventListener(WIRE.hereEvent, here);
  win.dispatchEvent(new Event(WIRE.helloEvent));
  win.removeEventListener(WIRE.hereEvent, here);
  if (!answered) return null;
  return (text) => win.dispatchEvent(new CustomEvent(WIRE.requestEvent, { detail: text }));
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
 * Where this document's request ids start: a random block, so that a reply meant for an earlier
 * document (both web views carry host messages queued during a reload into the next one) names an
 * id this document never used and settles none of its calls. Ids stay safe integers the host
 * echoes as it got them.
 */
export function firstRequestId(win: Window): number {
  const random = new Uint32Array(1);
  (win.crypto ?? globalThis.crypto).getRandomValues(random);
  return random[0]! * 2 ** 20 + 1;
}

/**
 * Events kept for a name nobody has subscribed to yet, at most this many each: the interface
 * subscribes only once its first screens are up, after host round trips, and a link handed
 * over by a second start meanwhile must still reach it.
 */
const HELD_PER_EVENT = 64;

/**
 * The product transport: `{id, cmd, args}` texts to the host, replies matched back by id, events
 * fanned out to local subscribers. Subscribing needs no round trip: the host emits every event to
 * the page and the page keeps the listener lists. Until a name's first subscriber, its events are
 * held, and handed to the subscribers there are on the turn after it subscribed.
 */
export function createNativeTransport(win: Window = window): Transport {
  const pending = new Map<
    number,
    { resolve(value: unknown): void; reject(error: unknown): void }
  >();
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  // In arrival order, across names, so links handed over keep the order they came in.
  let held: Array<{ event: string; payload: unknown }> = [];
  let handOverDue = false;
  let nextId = firstRequestId(win);
  const post = findPoster(win);

  const deliver = (event: string, payload: unknown) => {
    for (const listener of [...(listeners.get(event) ?? [])]) {
      try {
        listener(payload);
      } catch (error) {
        // One faulty subscriber must not keep the event from the others.
        console.error(`Host event handler for ${event} failed:`, error);
      }
    }
  };

  // A name whose subscription ended before this ran keeps its events for the next one.
  const handOver = () => {
    handOverDue = false;
    const kept = held;
    held = [];
    for (const entry of kept) {
      if (listeners.get(entry.event)?.size) deliver(entry.event, entry.payload);
      else held.push(entry);
    }
  };

  const hold = (event: string, payload: unknown) => {
    if (held.filter((entry) => entry.event === event).length >= HELD_PER_EVENT) {
      console.warn(`Host event ${event} dropped: nobody has subscribed to it yet`);
      return;
    }
    held.push({ event, payload });
  };

  const receive = (raw: unknown) => {
    const message = decode(raw);
    if (!message) return;
    if ("event" in message && typeof message.event === "string") {
      const payload = message.payload ?? null;
      const event = message.event;
      // Only what the contract declares reaches a subscriber, in the shape its types promise.
      const check = Object.hasOwn(HOST_EVENT_PAYLOADS, event)
        ? HOST_EVENT_PAYLOADS[event as HostEvent]
        : null;
      const why = check ? check(payload) : "not an event of the contract";
      if (why !== null) {
        console.warn(`Host event ${event} dropped: ${why}`);
        return;
      }
      if (!listeners.has(event) || held.some((entry) => entry.event === event))
        hold(event, payload);
      else deliver(event, payload);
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

  win[WIRE.receiveFunction] = receive;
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
      const entry = (payload: unknown) => handler(payload as HostEvents[typeof event]);
      set.add(entry);
      if (!handOverDue && held.some((waiting) => waiting.event === event)) {
        handOverDue = true;
        setTimeout(handOver, 0);
      }
      return Promise.resolve(() => {
        listeners.get(event)?.delete(entry);
      });
    },
  };
}
