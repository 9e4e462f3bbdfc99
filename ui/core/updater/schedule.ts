export const FIRST_CHECK_MS = 3000;
export const CHECK_EVERY_MS = 30000;
/** Focus, online and visible start a cycle only when the last one started longer ago than this. */
export const WAKE_MIN_GAP_MS = 15000;

/**
 * Runs the cycle 3 s after start, then every 30 s for the life of the page, and on focus, the
 * online signal and the page becoming visible when the last start is old enough. Outcomes are
 * ignored: listeners carry everything the user sees.
 */
export function startUpdateSchedule(
  cycle: () => Promise<unknown>,
  lastStart: () => number,
  win: Window = window,
  now: () => number = () => Date.now(),
): void {
  const run = () => void cycle();
  win.setTimeout(run, FIRST_CHECK_MS);
  win.setInterval(run, CHECK_EVERY_MS);
  const wake = () => {
    if (now() - lastStart() > WAKE_MIN_GAP_MS) run();
  };
  win.addEventListener("focus", wake);
  win.addEventListener("online", wake);
  win.document.addEventListener("visibilitychange", () => {
    if (win.document.visibilityState === "visible") wake();
  });
}
