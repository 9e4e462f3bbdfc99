import clsx from "clsx";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { motionReduced } from "../motion";
import styles from "./PageTransition.module.css";

export type TransitionPhase = "idle" | "changing" | "settling";

/** When, after a key change, the new view replaces the old one, the glass lifts, and all is still. */
export const SWAP_MS = 260;
export const SETTLE_MS = 390;
export const IDLE_MS = 760;

export interface PageTransitionProps {
  /** The route path; a change plays the transition. */
  transitionKey: string;
  children: ReactNode;
  className?: string;
}

/**
 * Plays the page change: the current view blurs away under a glass layer, the new one takes its
 * place while hidden, then rises in as the glass lifts. The old view keeps showing until the swap,
 * so callers must hand in an element that already holds its own route (for a router: `useOutlet()`).
 */
export function PageTransition({ transitionKey, children, className }: PageTransitionProps) {
  const [shownKey, setShownKey] = useState(transitionKey);
  const [phase, setPhase] = useState<TransitionPhase>("idle");
  // The last view drawn for the shown key, kept so the old page stays on screen until the swap.
  const frozen = useRef<ReactNode>(children);
  if (shownKey === transitionKey) frozen.current = children;

  useEffect(() => {
    if (transitionKey === shownKey && phase === "idle") return;
    // With less motion the new page simply takes the old one's place; asked at each change, so a
    // choice made on the settings page holds from the next page on.
    if (motionReduced()) {
      setShownKey(transitionKey);
      setPhase("idle");
      return;
    }
    setPhase("changing");
    const timers = [
      setTimeout(() => setShownKey(transitionKey), SWAP_MS),
      setTimeout(() => setPhase("settling"), SETTLE_MS),
      setTimeout(() => setPhase("idle"), IDLE_MS),
    ];
    // A key change mid-way cancels the pending steps; the effect then starts again from the top.
    return () => timers.forEach(clearTimeout);
    // Only key changes start a transition; phase and shown key are its own progress.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [transitionKey]);

  const view = shownKey === transitionKey ? children : frozen.current;
  const hidden = phase === "changing" && shownKey === transitionKey;
  return (
    <div className={clsx(styles.stage, className)} data-phase={phase} data-testid="page-transition">
      <div
        className={clsx(
          styles.page,
          phase === "changing" && !hidden && styles.leaving,
          hidden && styles.hidden,
          phase === "settling" && styles.entering,
        )}
      >
        {view}
      </div>
      <div
        className={clsx(styles.glass, phase === "changing" && styles.glassOn)}
        aria-hidden="true"
        data-decorative
      />
    </div>
  );
}
