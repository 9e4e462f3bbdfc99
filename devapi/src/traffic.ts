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
  // While the signed-in requests are held: how to let each of them go on.
  private waiting: Array<() => void> | null = null;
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

  /**
   * Holds every request that carries a session token until released, so a journey can look at
   * the screens drawn while an account's reads are on their way; signing in (no token) still
   * answers. Releasing lets every held request go on, in arrival order.
   */
  hold(held: boolean): void {
    if (held) {
      this.waiting ??= [];
      return;
    }
    const waiting = this.waiting ?? [];
    this.waiting = null;
    for (const resume of waiting) resume();
  }

  get held(): boolean {
    return this.waiting !== null;
  }

  /** Returns once the request may be answered: at once, unless it carries a token while held. */
  async pass(req: FastifyRequest): Promise<void> {
    const waiting = this.waiting;
    if (!waiting || bearerOf(req, true) === null) return;
    await new Promise<void>((resume) => waiting.push(resume));
  }

  /** Requests seen after the given sequence number, and the last number given out. */
  since(seq: number): { last: number; requests: SeenRequest[] } {
    return { last: this.next - 1, requests: this.log.filter((entry) => entry.seq > seq) };
  }
}
