// The web API as a whole, as the control surface sees it: whether it is down (every request dropped
// without an answer, as when the service has stopped) and which requests reached it, with whose token.
import type { FastifyReply, FastifyRequest } from "fastify";
import { bearerOf } from "./context.ts";

export interface SeenRequest {
  seq: number;
  method: string;
  path: string;
  /** The bearer token the request carried (header, or the queue stream's query), if any. */
  token: string | null;
  /** The Range header, on a request that asked for part of a file (a resumed download). */
  range?: string;
}

/** Enough for any journey; older entries go first. */
const LOG_LIMIT = 5000;

export class Traffic {
  down = false;
  private next = 1;
  private readonly log: SeenRequest[] = [];

  /** Logs the request; while down, drops its connection without a reply. True when dropped. */
  take(req: FastifyRequest, reply: FastifyReply): boolean {
    this.log.push({
      seq: this.next++,
      method: req.method,
      path: req.url.split("?")[0]!,
      token: bearerOf(req, true),
      ...(req.headers.range ? { range: req.headers.range } : {}),
    });
    if (this.log.length > LOG_LIMIT) this.log.shift();
    if (!this.down) return false;
    reply.hijack();
    req.raw.socket.destroy();
    return true;
  }

  /** Requests seen after the given sequence number, and the last number given out. */
  since(seq: number): { last: number; requests: SeenRequest[] } {
    return { last: this.next - 1, requests: this.log.filter((entry) => entry.seq > seq) };
  }
}
