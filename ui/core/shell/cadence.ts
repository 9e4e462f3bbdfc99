/**
 * One clock for the signed-in launcher's periodic work. Every period the interface keeps (the
 * Heartbeat, the published projects, the User record, the site state, the notification list,
 * the patch notes, the views' own refreshes) is a multiple of 5 s, so they all run on the beats of
 * one 5 s tick: the page, the network process and the engine's housekeeping wake once a beat
 * instead of once for each timer. Each period stays what it is; only where its first run falls
 * moves, to the next beat.
 */
export const CADENCE_BEAT_MS = 5000;

let lastId = 0;

/** The handle of a periodic task; `clearCadenceInterval` stops it. */
export class CadenceTimer {
  readonly id = ++lastId;
  /** Beats left until the next run, and the beats between runs. */
  constructor(
    readonly run: () => void,
    readonly everyBeats: number,
    public beatsLeft: number,
  ) {}
  /** A period the beat does not divide keeps a timer of its own. */
  own: ReturnType<typeof setInterval> | undefined;
  /** Timer handles are numbers to the libraries that keep them. */
  [Symbol.toPrimitive](): number {
    return this.id;
  }
}

const timers = new Set<CadenceTimer>();
let tick: ReturnType<typeof setInterval> | undefined;

function beat() {
  for (const timer of [...timers]) {
    // A task run before this one may have stopped it.
    if (!timers.has(timer) || --timer.beatsLeft > 0) continue;
    timer.beatsLeft = timer.everyBeats;
    try {
      timer.run();
    } catch (error) {
      // One failing task leaves the others on time.
      console.error("A periodic task failed:", error);
    }
  }
}

/**
 * Runs `run` every `periodMs`, on the shared beats when the period is a whole number of them: the
 * first run comes at the beat that completes the period counted from the last beat, so at most
 * `periodMs` from now.
 */
export function setCadenceInterval(run: () => void, periodMs: number): CadenceTimer {
  const everyBeats = periodMs / CADENCE_BEAT_MS;
  if (!Number.isInteger(everyBeats) || everyBeats < 1) {
    const timer = new CadenceTimer(run, 0, 0);
    timer.own = setInterval(run, periodMs);
    return timer;
  }
  const timer = new CadenceTimer(run, everyBeats, everyBeats);
  timers.add(timer);
  tick ??= setInterval(beat, CADENCE_BEAT_MS);
  return timer;
}

export function clearCadenceInterval(timer: CadenceTimer | undefined): void {
  if (!timer) return;
  if (timer.own !== undefined) clearInterval(timer.own);
  timers.delete(timer);
  // Nothing left to run: no beat at all, and the next task starts a clock of its own.
  if (timers.size === 0 && tick !== undefined) {
    clearInterval(tick);
    tick = undefined;
  }
}
