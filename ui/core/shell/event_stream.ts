import { apiBaseUrl } from "../api/config";
import { STREAM_RESTART_MS } from "./constants";

export interface StreamEvent {
  event: string;
  /** The decoded JSON value, or the raw text when the data is not JSON. */
  data: unknown;
}

const BLOCK_END = /\r?\n\r?\n/;

/** Cuts complete blocks off the buffer; the last, maybe incomplete, piece stays as `rest`. */
export function splitBlocks(buffer: string): { blocks: string[]; rest: string } {
  const blocks: string[] = [];
  let rest = buffer;
  for (let match = BLOCK_END.exec(rest); match; match = BLOCK_END.exec(rest)) {
    blocks.push(rest.slice(0, match.index));
    rest = rest.slice(match.index + match[0].length);
  }
  return { blocks, rest };
}

/** One block to an event; null for a block without data lines (comments, ids, retry hints). */
export function parseBlock(block: string): StreamEvent | null {
  let event = "message";
  const data: string[] = [];
  for (const raw of block.split("\n")) {
    const line = raw.trimEnd();
    if (line.startsWith("event:")) event = line.slice("event:".length).trim();
    else if (line.startsWith("data:")) data.push(line.slice("data:".length).trimStart());
  }
  if (data.length === 0) return null;
  const text = data.join("\n");
  try {
    return { event, data: JSON.parse(text) };
  } catch {
    return { event, data: text };
  }
}

export interface EventStreamOptions {
  /** Path with its query, appended to the web API base URL. */
  path: string;
  token: string;
  onEvent(event: string, data: unknown): void;
  /** Names the stream in the diagnostic line of a refused connection ("User stream"). */
  label?: string;
  baseUrl?: string;
  restartDelayMs?: number;
}

/**
 * The Live event stream reader: reads server-sent events over a streaming fetch and starts again
 * 2500 ms after every end or failure, for as long as it is not stopped. The returned stop aborts
 * at once; nothing is delivered after it.
 */
export function startEventStream(options: EventStreamOptions): () => void {
  const {
    path,
    token,
    onEvent,
    label = "Event stream",
    restartDelayMs = STREAM_RESTART_MS,
  } = options;
  const url = (options.baseUrl ?? apiBaseUrl).replace(/\/$/, "") + path;
  let stopped = false;
  let controller: AbortController | null = null;
  let restart: ReturnType<typeof setTimeout> | undefined;

  const connect = async () => {
    if (stopped) return;
    controller = new AbortController();
    try {
      const response = await fetch(url, {
        headers: { Accept: "text/event-stream", Authorization: `Bearer ${token}` },
        signal: controller.signal,
      });
      if (!response.ok || !response.body) throw new Error(`${label} failed (${response.status})`);
      const reader = response.body.getReader();
      const decoder = new TextDecoder("utf-8");
      let buffer = "";
      for (;;) {
        const { done, value } = await reader.read();
        if (stopped) return;
        if (done) break;
        buffer += decoder.decode(value, { stream: true });
        const { blocks, rest } = splitBlocks(buffer);
        buffer = rest;
        for (const block of blocks) {
          const parsed = parseBlock(block);
          if (!parsed) continue;
          if (stopped) return;
          try {
            onEvent(parsed.event, parsed.data);
          } catch (error) {
            // A handler fault is the handler's; the stream goes on.
            console.error(`${label} handler failed:`, error);
          }
        }
      }
    } catch (error) {
      if (stopped) return;
      console.debug(`${label} ended:`, error);
    }
    if (!stopped) restart = setTimeout(() => void connect(), restartDelayMs);
  };

  void connect();
  return () => {
    stopped = true;
    clearTimeout(restart);
    controller?.abort();
  };
}
