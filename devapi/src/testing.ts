// Helpers of the test suites: a server on a free loopback port, JSON calls, and an event-stream reader
// that waits for the event a test expects instead of sleeping.
import { readFile } from "node:fs/promises";
import path from "node:path";
import { after, before, beforeEach } from "node:test";
import { fixturesDir } from "./fixtures.ts";
import { startServer, type RunningServer } from "./server.ts";

// eslint-disable-next-line @typescript-eslint/no-explicit-any -- a suite reads the replies it expects without declaring each shape
export interface Reply<T = any> {
  status: number;
  body: T;
  headers: Headers;
}

export interface CallOptions {
  token?: string;
  body?: unknown;
  lang?: string;
  headers?: Record<string, string>;
}

export interface TestServer {
  server: RunningServer;
  base: string;
  lines: string[];
  // eslint-disable-next-line @typescript-eslint/no-explicit-any -- a suite reads the replies it expects without declaring each shape
  api<T = any>(method: string, path: string, options?: CallOptions): Promise<Reply<T>>;
  // eslint-disable-next-line @typescript-eslint/no-explicit-any -- a suite reads the replies it expects without declaring each shape
  dev<T = any>(method: string, path: string, body?: unknown): Promise<Reply<T>>;
  signIn(email: string, password: string): Promise<string>;
  close(): Promise<void>;
}

async function call<T>(url: string, method: string, options: CallOptions = {}): Promise<Reply<T>> {
  const headers: Record<string, string> = { ...options.headers };
  if (options.token) headers.authorization = `Bearer ${options.token}`;
  if (options.lang) headers["x-lang"] = options.lang;
  let body: RequestInit["body"];
  if (options.body instanceof FormData) body = options.body;
  else if (options.body !== undefined) {
    headers["content-type"] = "application/json";
    body = typeof options.body === "string" ? options.body : JSON.stringify(options.body);
  }
  const res = await fetch(url, { method, headers, body });
  const text = await res.text();
  let parsed: unknown = text;
  try {
    parsed = text === "" ? undefined : JSON.parse(text);
  } catch {
    // Pages and file bytes stay as text.
  }
  return { status: res.status, body: parsed as T, headers: res.headers };
}

async function startTestServer(options: { builtPackagesDir?: string }): Promise<TestServer> {
  const lines: string[] = [];
  const server = await startServer({
    port: 0,
    queueTickMs: 0,
    print: (line) => lines.push(line),
    ...options,
  });
  const base = server.origin;
  return {
    server,
    base,
    lines,
    api: (method, path, options) => call(`${base}/api${path}`, method, options),
    dev: (method, path, body) => call(`${base}/__dev${path}`, method, { body }),
    async signIn(email, password) {
      const reply = await call<{ token: string }>(`${base}/api/auth/login`, "POST", {
        body: { email, password },
      });
      if (reply.status !== 200)
        throw new Error(
          `sign-in of ${email} failed: ${reply.status} ${JSON.stringify(reply.body)}`,
        );
      return reply.body.token;
    },
    close: () => server.close(),
  };
}

/**
 * A suite file's stand-in: it registers the file's hooks, so the server starts once before the
 * first test, is reset to its fixtures before each one and stops after the last.
 */
export function suiteServer(options: { builtPackagesDir?: string } = {}): TestServer {
  let running: TestServer | undefined;
  before(async () => {
    running = await startTestServer(options);
  });
  beforeEach(() => running?.dev("POST", "/reset"));
  after(() => running?.close());
  return new Proxy({} as TestServer, {
    get(_, key) {
      if (!running) throw new Error("the suite's stand-in runs only while its tests do");
      return running[key as keyof TestServer];
    },
  });
}

export interface StreamEvent {
  event: string;
  // eslint-disable-next-line @typescript-eslint/no-explicit-any -- a suite reads the replies it expects without declaring each shape
  data: any;
}

export interface EventReader {
  status: number;
  /** Resolves with the first event, from the start of the stream, that matches and was not taken before. */
  next(match?: (e: StreamEvent) => boolean): Promise<StreamEvent>;
  close(): void;
}

/** Opens an event stream and collects its events as they arrive. */
export async function openEvents(url: string, token?: string): Promise<EventReader> {
  const abort = new AbortController();
  const headers: Record<string, string> = { accept: "text/event-stream" };
  if (token) headers.authorization = `Bearer ${token}`;
  const res = await fetch(url, { headers, signal: abort.signal });
  const events: StreamEvent[] = [];
  const waiters: {
    match: (e: StreamEvent) => boolean;
    resolve: (e: StreamEvent) => void;
    reject: (e: Error) => void;
  }[] = [];
  let ended = false;

  function offer(): void {
    for (const waiter of [...waiters]) {
      const index = events.findIndex(waiter.match);
      if (index >= 0) {
        const [event] = events.splice(index, 1);
        waiters.splice(waiters.indexOf(waiter), 1);
        waiter.resolve(event as StreamEvent);
      }
    }
    if (ended)
      for (const waiter of waiters.splice(0))
        waiter.reject(new Error("the stream ended before the expected event"));
  }

  if (res.ok && res.body) {
    // Read in the background until close() aborts it; every failure is caught inside.
    void (async () => {
      const decoder = new TextDecoder();
      let buffer = "";
      try {
        for await (const chunk of res.body as unknown as AsyncIterable<Uint8Array>) {
          buffer += decoder.decode(chunk, { stream: true });
          let cut: number;
          while ((cut = buffer.search(/\r?\n\r?\n/)) >= 0) {
            const block = buffer.slice(0, cut);
            buffer = buffer.slice(cut).replace(/^\r?\n\r?\n/, "");
            let event = "message";
            const data: string[] = [];
            for (const line of block.split(/\r?\n/)) {
              if (line.startsWith("event:")) event = line.slice(6).trim();
              else if (line.startsWith("data:")) data.push(line.slice(5).trimStart());
            }
            if (data.length === 0) continue;
            const joined = data.join("\n");
            let value: unknown = joined;
            try {
              value = JSON.parse(joined);
            } catch {
              // Kept as text, as the launcher's reader does.
            }
            events.push({ event, data: value });
            offer();
          }
        }
      } catch {
        // Aborted by close().
      }
      ended = true;
      offer();
    })();
  } else {
    ended = true;
  }

  return {
    status: res.status,
    next(match = () => true) {
      return new Promise((resolve, reject) => {
        waiters.push({ match, resolve, reject });
        offer();
      });
    },
    close() {
      abort.abort();
    },
  };
}

/** A small PNG and a small MP4 from the fixtures, as upload parts. */
export async function fixtureBlob(name: string, type: string): Promise<Blob> {
  return new Blob([await readFile(path.join(fixturesDir, "uploads", name))], { type });
}
