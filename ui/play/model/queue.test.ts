import { describe, expect, it } from "vitest";
import { normalizeQueueRecord, queueBarPercent, type QueueState } from "./queue";

describe("normalizeQueueRecord", () => {
  it("fills defaults for a missing or null field and keeps what the server sent", () => {
    expect(
      normalizeQueueRecord({
        inQueue: 1,
        status: "WAITING",
        serverId: "s1",
        position: null,
        priority: "yes",
      }),
    ).toEqual({
      inQueue: true,
      status: "WAITING",
      serverId: "s1",
      position: null,
      waitingCount: 0,
      priority: true,
      launchToken: null,
      readyExpiresAt: null,
      fastPass: null,
    });
  });

  it.each([
    ["READY", "READY"],
    ["WAITING", "WAITING"],
    ["LAUNCHING", "IDLE"],
    ["ready", "IDLE"],
    [undefined, "IDLE"],
  ])("status %j becomes %j", (status, expected) => {
    expect(normalizeQueueRecord({ status }).status).toBe(expected);
  });

  it("does not take a non-object body for a record", () => {
    expect(normalizeQueueRecord("oops")).toMatchObject({
      inQueue: false,
      status: "IDLE",
      launchToken: null,
    });
  });
});

describe("queueBarPercent", () => {
  const waiting = (fields: Partial<QueueState>): QueueState => ({
    inQueue: true,
    status: "WAITING",
    ...fields,
  });
  it.each([
    ["3 of 10", waiting({ position: 3, waitingCount: 10 }), 80],
    ["1 of 1", waiting({ position: 1, waitingCount: 1 }), 92],
    ["last of 100", waiting({ position: 100, waitingCount: 100 }), 8],
    ["position unknown", waiting({ position: null, waitingCount: 10 }), 18],
    ["total unknown", waiting({ position: 2, waitingCount: 0 }), 18],
    ["position 0", waiting({ position: 0, waitingCount: 5 }), 18],
    [
      "launching",
      { inQueue: true, status: "LAUNCHING", position: null, waitingCount: 10 } as QueueState,
      100,
    ],
  ])("%s", (_name, queue, expected) => {
    expect(queueBarPercent(queue)).toBeCloseTo(expected);
  });
});
