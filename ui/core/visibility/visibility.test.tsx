import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { useMinuteClock } from "@/play/hub/BanPanel";
import { useRemaining } from "@/recruitment/hooks/use_remaining";

let state: DocumentVisibilityState = "visible";
const show = (next: DocumentVisibilityState) =>
  act(() => {
    state = next;
    document.dispatchEvent(new Event("visibilitychange"));
  });

beforeEach(() => {
  vi.useFakeTimers({ now: new Date("2026-05-01T12:00:00Z"), toFake: ["setInterval", "clearInterval", "setTimeout", "clearTimeout", "Date"] });
  vi.spyOn(document, "visibilityState", "get").mockImplementation(() => state);
  state = "visible";
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

// Clocks that only redraw a remaining time: still while the window is hidden, right again when shown.
describe.each([
  { name: "the recruitment countdown", tick: 1000, use: () => useRemaining("2026-05-01T13:00:00Z") },
  { name: "the ban's minute clock", tick: 60_000, use: () => useMinuteClock(true) },
])("$name", ({ tick, use }) => {
  test("sets no timer while hidden and catches up on becoming visible", () => {
    const { result } = renderHook(use);
    const first = result.current;
    act(() => void vi.advanceTimersByTime(tick));
    expect(result.current).not.toBe(first);
    show("hidden");
    expect(vi.getTimerCount()).toBe(0);
    const whileHidden = result.current;
    act(() => void vi.advanceTimersByTime(10 * tick));
    expect(result.current).toBe(whileHidden);
    show("visible");
    expect(Math.abs(result.current - whileHidden)).toBe(10 * tick);
  });
});
