import { act } from "@testing-library/react";
import { vi } from "vitest";

/** Makes `document.visibilityState` settable for one test; `show` changes it and tells the page. */
export function stubVisibility() {
  let state: DocumentVisibilityState = "visible";
  vi.spyOn(document, "visibilityState", "get").mockImplementation(() => state);
  return {
    show(next: DocumentVisibilityState) {
      act(() => {
        state = next;
        document.dispatchEvent(new Event("visibilitychange"));
      });
    },
  };
}

/**
 * A clock that only redraws a remaining time: it sets no timer while hidden and catches up at once
 * on becoming visible. `read` renders the hook and gives its current value.
 */
export function expectSleepsWhileHidden(read: () => { current: number }, tick: number) {
  const { show } = stubVisibility();
  const result = read();
  const first = result.current;
  act(() => void vi.advanceTimersByTime(tick));
  if (result.current === first) throw new Error("the clock did not tick while visible");
  show("hidden");
  if (vi.getTimerCount() !== 0)
    throw new Error(`${vi.getTimerCount()} timer(s) left running while hidden`);
  const whileHidden = result.current;
  act(() => void vi.advanceTimersByTime(10 * tick));
  if (result.current !== whileHidden) throw new Error("the clock redrew while hidden");
  show("visible");
  if (Math.abs(result.current - whileHidden) !== 10 * tick)
    throw new Error("the clock did not catch up on becoming visible");
}
