import { http, HttpResponse } from "msw";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { API, server } from "../testing/server";
import { parseBlock, splitBlocks, startEventStream } from "./event_stream";

const encoder = new TextEncoder();

describe("block rules", () => {
  it.each([
    { name: "LF blank line", buffer: "data: 1\n\ndata: 2", blocks: ["data: 1"], rest: "data: 2" },
    {
      name: "CR LF blank line",
      buffer: "data: 1\r\n\r\ndata: 2\r\n\r\n",
      blocks: ["data: 1", "data: 2"],
      rest: "",
    },
    { name: "mixed line ends", buffer: "a\r\n\nb\n\r\nc", blocks: ["a", "b"], rest: "c" },
    {
      name: "a blank line not yet complete",
      buffer: "data: 1\r\n\r",
      blocks: [],
      rest: "data: 1\r\n\r",
    },
  ])("split: $name", ({ buffer, blocks, rest }) => {
    expect(splitBlocks(buffer)).toEqual({ blocks, rest });
  });

  it.each([
    {
      name: "default event name, JSON data",
      block: 'data: {"type":"X"}',
      want: { event: "message", data: { type: "X" } },
    },
    {
      name: "named event, trimmed",
      block: "event:  notification \ndata:5",
      want: { event: "notification", data: 5 },
    },
    {
      name: "two data lines joined by LF",
      block: "event: site\ndata: first\ndata:   second",
      want: { event: "site", data: "first\nsecond" },
    },
    {
      name: "trailing CR and blanks removed",
      block: 'event: permissions\r\ndata: {"a":1}  \r',
      want: { event: "permissions", data: { a: 1 } },
    },
    {
      name: "ids, retry hints and comments ignored",
      block: ": keep-alive\nid: 4\nretry: 10\ndata: text",
      want: { event: "message", data: "text" },
    },
    { name: "comment only", block: ": ping", want: null },
    { name: "event without data", block: "event: site", want: null },
  ])("parse: $name", ({ block, want }) => {
    expect(parseBlock(block)).toEqual(want);
  });
});

/** A stream endpoint the test feeds chunk by chunk; each connection gets its own controller. */
function streamEndpoint(path: string) {
  const connections: Array<{
    controller: ReadableStreamDefaultController<Uint8Array>;
    headers: Headers;
  }> = [];
  let status = 200;
  server.use(
    http.get(`${API}${path}`, ({ request }) => {
      if (status !== 200) {
        connections.push({ controller: null as never, headers: request.headers });
        return HttpResponse.text("boom", { status });
      }
      const body = new ReadableStream<Uint8Array>({
        start: (controller) => void connections.push({ controller, headers: request.headers }),
      });
      return new HttpResponse(body, { headers: { "Content-Type": "text/event-stream" } });
    }),
  );
  return {
    connections,
    failWith: (code: number) => void (status = code),
    send: (bytes: Uint8Array | string, connection = connections.length - 1) =>
      connections[connection]!.controller.enqueue(
        typeof bytes === "string" ? encoder.encode(bytes) : bytes,
      ),
    end: (connection = connections.length - 1) => connections[connection]!.controller.close(),
  };
}

const until = (condition: () => boolean) => vi.waitFor(() => expect(condition()).toBe(true));

describe("reader", () => {
  beforeEach(() => {
    // Ends and handler faults are written to the console by design; keep the test output readable.
    vi.spyOn(console, "debug").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
  });

  it("reassembles blocks and multi-byte characters split across chunks", async () => {
    const endpoint = streamEndpoint("/notifications/events");
    const got: Array<[string, unknown]> = [];
    const stop = startEventStream({
      path: "/notifications/events",
      token: "tok",
      baseUrl: `${API}/`,
      onEvent: (e, d) => got.push([e, d]),
    });
    await until(() => endpoint.connections.length === 1);
    expect(endpoint.connections[0]!.headers.get("authorization")).toBe("Bearer tok");
    expect(endpoint.connections[0]!.headers.get("accept")).toBe("text/event-stream");
    const bytes = encoder.encode('event: notification\ndata: {"title":"Crédits reçus €"}\n\n');
    const euro = bytes.indexOf(0xe2);
    endpoint.send(bytes.slice(0, 20)); // inside the data line
    endpoint.send(bytes.slice(20, euro + 1)); // cuts the euro sign after its first byte
    endpoint.send(bytes.slice(euro + 1));
    endpoint.send(": ping\n\nevent: site\ndata: not json\n\n");
    await until(() => got.length === 2);
    expect(got).toEqual([
      ["notification", { title: "Crédits reçus €" }],
      ["site", "not json"],
    ]);
    stop();
  });

  it("restarts after an end or a refusal, and survives garbage and a failing handler", async () => {
    const endpoint = streamEndpoint("/notifications/events");
    const got: unknown[] = [];
    const stop = startEventStream({
      path: "/notifications/events",
      token: "tok",
      restartDelayMs: 1,
      onEvent: (_event, data) => {
        got.push(data);
        if (data === "throw") throw new Error("handler fault");
      },
    });
    await until(() => endpoint.connections.length === 1);
    endpoint.send(new Uint8Array([0xff, 0xfe, 0x0a, 0x0a]));
    endpoint.send("data: throw\n\ndata: after\n\ndata: incomplete");
    await until(() => got.includes("after"));
    endpoint.failWith(500);
    endpoint.end();
    await until(() => endpoint.connections.length >= 3);
    endpoint.failWith(200);
    await until(
      () => endpoint.connections.length >= 4 && endpoint.connections.at(-1)!.controller !== null,
    );
    endpoint.send("data: back\n\n");
    await until(() => got.includes("back"));
    expect(got).not.toContain("incomplete");
    stop();
  });

  it("delivers nothing and reconnects never after stop", async () => {
    const endpoint = streamEndpoint("/tickets/7/events");
    const got: unknown[] = [];
    const stop = startEventStream({
      path: "/tickets/7/events",
      token: "tok",
      restartDelayMs: 1,
      onEvent: (_e, d) => got.push(d),
    });
    await until(() => endpoint.connections.length === 1);
    endpoint.send("data: 1\n\n");
    await until(() => got.length === 1);
    stop();
    try {
      endpoint.send("data: 2\n\n");
    } catch {
      // The aborted body may already refuse more chunks.
    }
    const otherStream = streamEndpoint("/tickets/8/events");
    const control: unknown[] = [];
    const stopControl = startEventStream({
      path: "/tickets/8/events",
      token: "tok",
      onEvent: (_e, d) => control.push(d),
    });
    await until(() => otherStream.connections.length === 1);
    otherStream.send("data: ok\n\n");
    await until(() => control.length === 1);
    stopControl();
    expect(got).toEqual([1]);
    expect(endpoint.connections).toHaveLength(1);
  });
});
