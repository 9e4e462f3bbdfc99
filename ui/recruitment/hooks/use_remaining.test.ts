import { renderHook } from "@testing-library/react";
import { afterEach, test, vi } from "vitest";
import { expectSleepsWhileHidden } from "@/core/testing/visibility";
import { useRemaining } from "./use_remaining";

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

test("the countdown sleeps while the window is hidden and catches up when shown", () => {
  vi.useFakeTimers({ now: new Date("2026-05-01T12:00:00Z") });
  expectSleepsWhileHidden(
    () => renderHook(() => useRemaining("2026-05-01T13:00:00Z")).result,
    1000,
  );
});
