import { renderHook } from "@testing-library/react";
import { afterEach, test, vi } from "vitest";
import { expectSleepsWhileHidden } from "@/core/testing/visibility";
import { useMinuteClock } from "./BanPanel";

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

test("the ban's minute clock sleeps while the window is hidden and catches up when shown", () => {
  vi.useFakeTimers({ now: new Date("2026-05-01T12:00:00Z") });
  expectSleepsWhileHidden(() => renderHook(() => useMinuteClock(true)).result, 60_000);
});
