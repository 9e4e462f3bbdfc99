// Server-sent event streams: opening one on a request, and a registry that fans events out by topic.
import type { OutgoingHttpHeaders } from "node:http";
import type { FastifyReply, FastifyRequest } from "fastify";

/** Comment lines keep idle connections from being dropped by proxies and tell a reader the stream is alive. */
const KEEPALIVE_MS = 15000;

export interface EventStream {
  readonly userId: string;
  readonly topics: readonly string[];
  send(event: string, data: unknown): void;
  close(): void;
  readonly closed: boolean;
}

export class StreamHub {
  private readonly topics = new Map<string, Set<EventStream>>();
  private readonly all = new Set<EventStream>();

  /**
   * Takes the request over as an event stream. The head carries the headers fastify already set
   * (CORS among them), which `reply.hijack()` would otherwise drop.
   */
  open(req: FastifyRequest, reply: FastifyReply, userId: string, topics: string[]): EventStream {
    reply.hijack();
    const res = reply.raw;
    res.writeHead(200, {
      ...(reply.getHeaders() as OutgoingHttpHeaders),
      "content-type": "text/event-stream; charset=utf-8",
      "cache-control": "no-cache, no-transform",
      connection: "keep-alive",
      "x-accel-buffering": "no",
    });
    res.write(": connected\nretry: 2500\n\n");

    let closed = false;
    const keepalive = setInterval(() => {
      if (!closed) res.write(": keepalive\n\n");
    }, KEEPALIVE_MS);
    keepalive.unref();

    const stream: EventStream = {
      userId,
      topics,
      get closed() {
        return closed;
      },
      send(event, data) {
        if (closed) return;
        const payload = typeof data === "string" ? data : JSON.stringify(data);
        const lines = payload
          .split(/\r?\n/)
          .map((line) => `data: ${line}`)
          .join("\n");
        res.write(`event: ${event}\n${lines}\n\n`);
      },
      close() {
        if (closed) return;
        cleanup();
        res.end();
      },
    };

    const cleanup = (): void => {
      closed = true;
      clearInterval(keepalive);
      this.all.delete(stream);
      for (const topic of topics) {
        const set = this.topics.get(topic);
        set?.delete(stream);
        if (set?.size === 0) this.topics.delete(topic);
      }
    };

    // The request's "close" fires when the client goes away; the response's covers a server-side end.
    req.raw.on("close", cleanup);
    res.on("close", cleanup);

    this.all.add(stream);
    for (const topic of topics) {
      let set = this.topics.get(topic);
      if (!set) this.topics.set(topic, (set = new Set()));
      set.add(stream);
    }
    return stream;
  }

  publish(topic: string, event: string, data: unknown): void {
    for (const stream of this.topics.get(topic) ?? []) stream.send(event, data);
  }

  /** Sends each stream of a topic its own event, or nothing when `make` gives null. */
  publishEach(topic: string, make: (stream: EventStream) => [string, unknown] | null): void {
    for (const stream of this.topics.get(topic) ?? []) {
      const message = make(stream);
      if (message) stream.send(message[0], message[1]);
    }
  }

  count(topic: string): number {
    return this.topics.get(topic)?.size ?? 0;
  }

  /** The streams open now, for the control surface. */
  list(): Array<{ userId: string; topics: readonly string[] }> {
    return [...this.all].map(({ userId, topics }) => ({ userId, topics }));
  }

  closeAll(): void {
    for (const stream of [...this.all]) stream.close();
  }
}
