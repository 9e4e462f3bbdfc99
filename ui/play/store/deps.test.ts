import { afterEach, describe, expect, it, vi } from "vitest";
import { openEventSourceStream } from "./deps";

class FakeEventSource {
  static last: FakeEventSource | null = null;
  listeners = new Map<string, (event: MessageEvent) => void>();
  onerror: (() => void) | null = null;
  closed = false;
  constructor(readonly url: string) {
    FakeEventSource.last = this;
  }
  addEventListener(name: string, listener: (event: MessageEvent) => void) {
    this.listeners.set(name, listener);
  }
  close() {
    this.closed = true;
  }
}

afterEach(() => vi.unstubAllGlobals());

describe("queue stream opener", () => {
  it("hands named events and errors over and closes the source", () => {
    vi.stubGlobal("EventSource", FakeEventSource);
    const events: Array<[string, string]> = [];
    let errors = 0;
    const handle = openEventSourceStream("http://api.test/api/queue/stream?token=t", ["queue"], {
      onEvent: (name, data) => events.push([name, data]),
      onError: () => (errors += 1),
    });
    const source = FakeEventSource.last!;
    expect(source.url).toBe("http://api.test/api/queue/stream?token=t");
    source.listeners.get("queue")!(new MessageEvent("queue", { data: '{"inQueue":true}' }));
    source.onerror!();
    handle.close();
    expect(events).toEqual([["queue", '{"inQueue":true}']]);
    expect(errors).toBe(1);
    expect(source.closed).toBe(true);
  });

  it("throws when no event stream can be opened, so the watch polls", () => {
    vi.stubGlobal("EventSource", undefined);
    expect(() =>
      openEventSourceStream("http://api.test/x", ["queue"], { onEvent() {}, onError() {} }),
    ).toThrow();
  });
});
