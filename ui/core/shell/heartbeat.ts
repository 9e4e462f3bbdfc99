import { clearCadenceInterval, setCadenceInterval } from "./cadence";
import { HEARTBEAT_MS } from "./constants";

/**
 * Beats at once, then every 5000 ms. The version is asked of the host at the first beat and
 * reused; while the host has not answered, beats carry null and a later beat asks again.
 */
export function startHeartbeat(
  getVersion: () => Promise<string>,
  beat: (body: { launcherVersion: string | null }) => Promise<unknown>,
): () => void {
  let stopped = false;
  let version: string | null = null;
  let asking: Promise<void> | null = null;

  const tick = async () => {
    if (version === null && !asking) {
      asking = getVersion().then(
        (text) => void (version = typeof text === "string" ? text : null),
        () => {},
      );
      await asking;
      asking = null;
    }
    if (stopped) return;
    // The next beat is the only retry.
    beat({ launcherVersion: version }).catch(() => {});
  };

  void tick();
  const timer = setCadenceInterval(() => void tick(), HEARTBEAT_MS);
  return () => {
    stopped = true;
    clearCadenceInterval(timer);
  };
}
