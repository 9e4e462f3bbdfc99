// The interface's event-stream reader against a real server on loopback that drops, stalls,
// floods, fails and talks nonsense, connection after connection. Over the whole window the
// reader must keep delivering, reconnect after every end with its own restart delay, and
// never hold more than one stream and one restart timer. The window is scaled down for
// `make test` (HARDENING_STREAM_SCALE, default 100: ten minutes become six seconds and the
// 2500 ms restart 25 ms); `make fuzz` runs it at scale 1, the full ten minutes.
import { createServer, type ServerResponse } from "node:http";
import type { AddressInfo, Socket } from "node:net";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { STREAM_RESTART_MS } from "../../ui/core/shell/constants.ts";
import { startEventStream } from "../../ui/core/shell/event_stream.ts";

const scale = Number(process.env.HARDENING_STREAM_SCALE ?? "100");
const windowMs = (10 * 60 * 1000) / scale;
const restartDelayMs = STREAM_RESTART_MS / scale;
const FLOOD = 5000;

type Behaviour = "drop" | "stall" | "flood" | "status" | "garbage" | "end" | "split";
const cycle: Behaviour[] = ["drop", "flood", "stall", "status", "garbage", "split", "end"];

let server: ReturnType<typeof createServer>;
let base = "";
let served = 0;
let open = 0;
let peakOpen = 0;
const sentIds: number[] = [];

// `whole`: the connection ends cleanly after it, so the event must arrive. An event
// written just before a connection is cut may be lost with it.
function sendEvent(res: ServerResponse, id: number, whole = true) {
  res.write(`event: tick\ndata: ${JSON.stringify({ id, text: "x".repeat(id % 50) })}\n\n`);
  if (whole) sentIds.push(id);
}

beforeAll(async () => {
  let next = 0;
  server = createServer((req, res) => {
    const behaviour = cycle[served % cycle.length]!;
    served += 1;
    open += 1;
    peakOpen = Math.max(peakOpen, open);
    // A stream is open from its request until its response closes (ended or cut); the
    // sockets under it may stay in the client's keep-alive pool and are not streams.
    res.once("close", () => {
      open -= 1;
    });
    if (behaviour === "status") {
      res.writeHead(500).end("down");
      return;
    }
    res.writeHead(200, { "Content-Type": "text/event-stream" });
    switch (behaviour) {
      case "drop":
        sendEvent(res, next++, false);
        res.write('event: tick\ndata: {"id":'); // half an event, then the line goes dead
        (req.socket as Socket).destroy();
        break;
      case "flood":
        for (let i = 0; i < FLOOD; i += 1) sendEvent(res, next++);
        res.end();
        break;
      case "stall":
        // Headers and one event, then silence for a few restart delays before the end.
        sendEvent(res, next++);
        setTimeout(() => res.end(), restartDelayMs * 8);
        break;
      case "garbage":
        res.end('\u0000\u0001not a stream\r\n\r\n:::\n\ndata\n\n{"id": -1}\n\n');
        break;
      case "split":
        // One event cut into single bytes, across line ends and a multi-byte character.
        for (const ch of Buffer.from(`event: tick\r\ndata: {"id":${next},"text":"é"}\r\n\r\n`))
          res.write(Buffer.of(ch));
        sentIds.push(next++);
        res.end();
        break;
      case "end":
        sendEvent(res, next++);
        res.end();
        break;
    }
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}/api`;
});

afterAll(async () => {
  server.closeAllConnections();
  await new Promise((resolve) => server.close(resolve));
});

// The reader's own timers: those set from the reader's module, told apart from the HTTP
// client's by the caller on the stack.
function countTimers() {
  const pending = new Set<ReturnType<typeof setTimeout>>();
  const delays: number[] = [];
  const realSet = globalThis.setTimeout;
  const realClear = globalThis.clearTimeout;
  let peak = 0;
  globalThis.setTimeout = ((fn: (...a: unknown[]) => void, ms?: number, ...rest: unknown[]) => {
    if (!new Error().stack?.includes("event_stream")) return realSet(fn, ms, ...rest);
    const handle = realSet(() => {
      pending.delete(handle);
      fn(...rest);
    }, ms);
    pending.add(handle);
    delays.push(ms ?? 0);
    peak = Math.max(peak, pending.size);
    return handle;
  }) as typeof setTimeout;
  globalThis.clearTimeout = ((handle: ReturnType<typeof setTimeout>) => {
    pending.delete(handle);
    realClear(handle);
  }) as typeof clearTimeout;
  return {
    pending: () => pending.size,
    peak: () => peak,
    delays,
    restore() {
      globalThis.setTimeout = realSet;
      globalThis.clearTimeout = realClear;
    },
  };
}

function waitFor(
  condition: () => boolean,
  what: string,
  limitMs = 60_000 + windowMs,
): Promise<void> {
  const started = Date.now();
  return new Promise((resolve, reject) => {
    const check = () => {
      if (condition()) resolve();
      else if (Date.now() - started > limitMs) reject(new Error(`never happened: ${what}`));
      else setImmediate(check);
    };
    check();
  });
}

describe("event-stream reader against a failing server", () => {
  it("keeps reading, reconnects after each end and holds one stream and one timer at most", async () => {
    const timers = countTimers();
    const received: number[] = [];
    const faults: string[] = [];
    const quiet = console.debug;
    console.debug = () => {};
    const errors: unknown[] = [];
    const realError = console.error;
    console.error = (...args: unknown[]) => errors.push(args);
    let stop = () => {};
    try {
      const started = Date.now();
      stop = startEventStream({
        path: "/events/user",
        token: "hardening-token",
        baseUrl: base,
        restartDelayMs,
        label: "Hardening stream",
        onEvent: (event, data) => {
          if (event !== "tick" || typeof data !== "object" || data === null) {
            faults.push(`${event}: ${JSON.stringify(data)}`);
            return;
          }
          received.push((data as { id: number }).id);
        },
      });
      // The window, in connections: at least one full cycle of every behaviour. It closes
      // once the reader has caught up with the last whole event sent: stopping while a flood
      // is still being read would drop the rest of it by design, not by fault.
      await waitFor(
        () =>
          Date.now() - started >= windowMs &&
          served >= cycle.length * 3 &&
          received.at(-1) === sentIds.at(-1),
        "a full window of connections",
      );
      stop();
      const servedAtStop = served;
      await waitFor(() => open === 0, "the last stream closed after stop");
      // Nothing more after stop: no new connection, no timer left.
      await new Promise((resolve) => setTimeout(resolve, restartDelayMs * 4));
      expect(served).toBe(servedAtStop);
      expect(timers.pending()).toBe(0);

      expect(peakOpen).toBe(1);
      expect(timers.peak()).toBeLessThanOrEqual(1);
      // Every restart waited the reader's own delay.
      expect(new Set(timers.delays)).toEqual(new Set([restartDelayMs]));
      // Each event that was sent whole arrived once and in order; only non-ticks were odd.
      expect(received).toEqual([...received].sort((a, b) => a - b));
      expect(new Set(received).size).toBe(received.length);
      const got = new Set(received);
      expect(sentIds.filter((id) => !got.has(id))).toEqual([]);
      expect(errors).toEqual([]);
      console.log(
        `[ hardening ] stream: ${served} connections over ${Math.round((Date.now() - started) / 1000)} s ` +
          `(scale ${scale}), ${received.length} events delivered of ${sentIds.length} sent, ` +
          `at most ${peakOpen} open stream and ${timers.peak()} restart timer, ${faults.length} odd blocks passed as data`,
      );
    } finally {
      stop();
      timers.restore();
      console.debug = quiet;
      console.error = realError;
    }
  });
});
