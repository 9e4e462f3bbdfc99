import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { TarnwickApi } from "../bridge";
import { PageTransition } from "../transition";
import {
  chooseMotionPreference,
  loadMotionPreference,
  MOTION_STORE_KEY,
  useMotionStore,
  type MotionPreference,
} from ".";

/** The system setting as the page's media query reports it. */
function systemAsks(reduce: boolean) {
  vi.stubGlobal(
    "matchMedia",
    (query: string) =>
      ({
        matches: reduce && query === "(prefers-reduced-motion: reduce)",
        media: query,
        addEventListener: () => {},
        removeEventListener: () => {},
      }) as unknown as MediaQueryList,
  );
}

function show(key: string) {
  return <PageTransition transitionKey={key}>{<p>{key}</p>}</PageTransition>;
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  act(() => useMotionStore.setState({ preference: "system" }));
});

describe("motion preference", () => {
  it.each<{ preference: MotionPreference; system: boolean; animated: boolean; root?: string }>([
    { preference: "system", system: false, animated: true },
    { preference: "system", system: true, animated: false },
    { preference: "reduced", system: false, animated: false, root: "reduced" },
    { preference: "full", system: true, animated: true, root: "full" },
  ])(
    "$preference with the system asking for less: $system → page change animated: $animated",
    ({ preference, system, animated, root }) => {
      systemAsks(system);
      act(() => useMotionStore.setState({ preference }));
      expect(document.documentElement.dataset.motion).toBe(root);
      const { rerender } = render(show("/hub"));
      rerender(show("/boutique"));
      // Animated, the old page stays under the glass until the swap; otherwise the new one is there at once.
      expect(screen.getByTestId("page-transition").dataset.phase).toBe(
        animated ? "changing" : "idle",
      );
      expect(screen.queryByText("/boutique") === null).toBe(animated);
    },
  );

  it("is kept in the settings store and read back at the next start", async () => {
    const stored = new Map<string, unknown>();
    const api = {
      store: {
        get: vi.fn(async (key: string) => stored.get(key)),
        set: vi.fn(async (key: string, value: unknown) => void stored.set(key, value)),
      },
    } as unknown as TarnwickApi;
    await chooseMotionPreference(api, "reduced");
    expect(stored.get(MOTION_STORE_KEY)).toBe("reduced");
    act(() => useMotionStore.setState({ preference: "system" }));
    await loadMotionPreference(api);
    expect(useMotionStore.getState().preference).toBe("reduced");

    // A value this version does not know, or a store that cannot be read, leaves it to the system.
    act(() => useMotionStore.setState({ preference: "system" }));
    stored.set(MOTION_STORE_KEY, "sometimes");
    await loadMotionPreference(api);
    expect(useMotionStore.getState().preference).toBe("system");
    vi.mocked(api.store.get).mockRejectedValueOnce(new Error("Failed to deserialize store."));
    await loadMotionPreference(api);
    expect(useMotionStore.getState().preference).toBe("system");
  });
});
