import { QueryObserver } from "@tanstack/react-query";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { clearCadenceInterval, setCadenceInterval, type CadenceTimer } from "./cadence";
import { startHeartbeat } from "./heartbeat";
import { startRefreshSchedule } from "./refresh_trigger";
import { createQueryClient } from "./query_client";

describe("the shared cadence", () => {
  const started: CadenceTimer[] = [];
  const every = (periodMs: number, runs: number[]) => {
    const timer = setCadenceInterval(() => runs.push(Date.now()), periodMs);
    started.push(timer);
    return timer;
  };
  beforeEach(() => {
    vi.useFakeTimers({ now: 0 });
  });
  afterEach(() => {
    for (const timer of started.splice(0)) clearCadenceInterval(timer);
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it("runs tasks started at different moments on the same beats, each at its own period", () => {
    const [a, b, c, d] = [[], [], [], []] as number[][];
    every(5000, a);
    vi.advanceTimersByTime(1500);
    every(5000, b);
    vi.advanceTimersByTime(1200);
    every(20000, c);
    every(60000, d);
    vi.advanceTimersByTime(60000 - 2700);
    expect(a).toEqual([5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60].map((s) => s * 1000));
    // The first run comes at the beat that completes the period, never later than one period.
    expect(b).toEqual(a);
    expect(c).toEqual([20000, 40000, 60000]);
    expect(d).toEqual([60000]);
  });

  it("a period the beat does not divide keeps its own timer; nothing ticks once every task stopped", () => {
    const [beaten, own] = [[], []] as number[][];
    const onBeat = every(5000, beaten);
    const ownTimer = every(7000, own);
    vi.advanceTimersByTime(21000);
    expect(own).toEqual([7000, 14000, 21000]);
    expect(beaten).toEqual([5000, 10000, 15000, 20000]);
    clearCadenceInterval(onBeat);
    clearCadenceInterval(ownTimer);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("a failing task leaves the others on time, and a task stopped by another does not run", () => {
    const runs: string[] = [];
    vi.spyOn(console, "error").mockImplementation(() => {});
    started.push(
      setCadenceInterval(() => {
        runs.push("first");
        clearCadenceInterval(second);
        throw new Error("broken task");
      }, 5000),
    );
    const second = setCadenceInterval(() => runs.push("second"), 5000);
    started.push(
      second,
      setCadenceInterval(() => runs.push("third"), 5000),
    );
    vi.advanceTimersByTime(10000);
    expect(runs).toEqual(["first", "third", "first", "third"]);
  });

  it("the reads' refetch intervals, the Heartbeat and the User record's timer share the beats", async () => {
    const fetches: number[] = [];
    const observer = new QueryObserver(createQueryClient(), {
      queryKey: ["cadence"],
      queryFn: async () => (fetches.push(Date.now()), fetches.length),
      refetchInterval: 5000,
    });
    const unsubscribe = observer.subscribe(() => {});
    await vi.advanceTimersByTimeAsync(900);
    const pulls: number[] = [];
    const stopSchedule = startRefreshSchedule(() => pulls.push(Date.now()));
    await vi.advanceTimersByTimeAsync(800);
    const beats: number[] = [];
    const stopBeating = startHeartbeat(
      async () => "1.0.51",
      async () => void beats.push(Date.now()),
    );
    await vi.advanceTimersByTimeAsync(40000 - 1700);
    unsubscribe();
    stopSchedule();
    stopBeating();
    // Each starts at once or at the beat that completes its period, then keeps its period.
    expect(fetches).toEqual([0, 5, 10, 15, 20, 25, 30, 35, 40].map((s) => s * 1000));
    expect(beats).toEqual([1700, 5000, 10000, 15000, 20000, 25000, 30000, 35000, 40000]);
    expect(pulls).toEqual([20000, 40000]);
  });
});
