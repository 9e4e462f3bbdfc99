import { useSyncExternalStore } from "react";
import { create } from "zustand";
import type { TarnwickApi } from "../bridge";

/** What the player chose on the settings page: follow the system, or fewer or all animations. */
export type MotionPreference = "system" | "reduced" | "full";

export const MOTION_PREFERENCES: readonly MotionPreference[] = ["system", "reduced", "full"];

/** Settings store key of the choice. */
export const MOTION_STORE_KEY = "animations";

const systemQuery = "(prefers-reduced-motion: reduce)";

interface MotionState {
  preference: MotionPreference;
}

export const useMotionStore = create<MotionState>()(() => ({ preference: "system" }));

function systemReduces(): boolean {
  return typeof window.matchMedia === "function" && window.matchMedia(systemQuery).matches;
}

function subscribeSystem(onChange: () => void): () => void {
  if (typeof window.matchMedia !== "function") return () => {};
  const query = window.matchMedia(systemQuery);
  query.addEventListener("change", onChange);
  return () => query.removeEventListener("change", onChange);
}

/** Whether animations are cut short now: the player's choice, or the system's when they left it to it. */
export function motionReduced(
  preference: MotionPreference = useMotionStore.getState().preference,
): boolean {
  return preference === "system" ? systemReduces() : preference === "reduced";
}

/** The same, for views: follows both the player's choice and the system setting as they change. */
export function useReducedMotion(): boolean {
  const preference = useMotionStore((state) => state.preference);
  const system = useSyncExternalStore(subscribeSystem, systemReduces, () => false);
  return preference === "system" ? system : preference === "reduced";
}

// The style sheets read the choice from the root: "reduced" stills every animation, "full" keeps
// them even where the system asks for less.
function markRoot(preference: MotionPreference) {
  if (preference === "system") delete document.documentElement.dataset.motion;
  else document.documentElement.dataset.motion = preference;
}
useMotionStore.subscribe((state) => markRoot(state.preference));

function isPreference(value: unknown): value is MotionPreference {
  return MOTION_PREFERENCES.includes(value as MotionPreference);
}

/** Reads the stored choice once at start; an unreadable or unknown value leaves it to the system. */
export async function loadMotionPreference(api: TarnwickApi): Promise<void> {
  try {
    const stored = await api.store.get(MOTION_STORE_KEY);
    if (isPreference(stored)) useMotionStore.setState({ preference: stored });
  } catch {
    // The settings file cannot be read: the system's setting holds, as on a first start.
  }
}

/** Applies the choice at once and keeps it in the settings store for the next starts. */
export async function chooseMotionPreference(
  api: TarnwickApi,
  preference: MotionPreference,
): Promise<void> {
  useMotionStore.setState({ preference });
  await api.store.set(MOTION_STORE_KEY, preference);
}
