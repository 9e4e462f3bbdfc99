import { clearCadenceInterval, setCadenceInterval } from "./cadence";
import { REFRESH_HIDDEN_MS, REFRESH_VISIBLE_MS } from "./constants";

/** Single-flight pulls of `refreshUser`: a pull while one is running, or without session, does nothing. */
export function createRefreshTrigger(
  isActive: () => boolean,
  refreshUser: () => Promise<void>,
): () => void {
  let running = false;
  return () => {
    if (running || !isActive()) return;
    running = true;
    void refreshUser()
      .catch(() => {})
      .finally(() => {
        running = false;
      });
  };
}

/**
 * The trigger's timers and listeners for one session: focus, back online, becoming visible, and
 * two independent timers, each doing nothing while the other one is in charge.
 */
export function startRefreshSchedule(pull: () => void, win: Window = window): () => void {
  const doc = win.document;
  const visible = () => doc.visibilityState !== "hidden";
  const whileVisible = setCadenceInterval(() => visible() && pull(), REFRESH_VISIBLE_MS);
  const whileHidden = setCadenceInterval(() => !visible() && pull(), REFRESH_HIDDEN_MS);
  const onVisibility = () => visible() && pull();
  win.addEventListener("focus", pull);
  win.addEventListener("online", pull);
  doc.addEventListener("visibilitychange", onVisibility);
  return () => {
    clearCadenceInterval(whileVisible);
    clearCadenceInterval(whileHidden);
    win.removeEventListener("focus", pull);
    win.removeEventListener("online", pull);
    doc.removeEventListener("visibilitychange", onVisibility);
  };
}
