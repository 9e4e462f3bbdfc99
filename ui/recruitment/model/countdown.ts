// The time left before a player may submit again.

export interface CountdownParts {
  days: number;
  hours: number;
  minutes: number;
  seconds: number;
}

export function remainingMs(reapplyAt: string | null | undefined, now: number): number {
  if (!reapplyAt) return 0;
  const at = Date.parse(reapplyAt);
  return Number.isFinite(at) ? Math.max(0, at - now) : 0;
}

function split(totalSeconds: number): CountdownParts {
  return {
    days: Math.floor(totalSeconds / 86400),
    hours: Math.floor((totalSeconds % 86400) / 3600),
    minutes: Math.floor((totalSeconds % 3600) / 60),
    seconds: totalSeconds % 60,
  };
}

const two = (n: number) => String(n).padStart(2, "0");

/** The form's countdown: whole seconds rounded up, days left out when none. */
export function countdownText(
  ms: number,
  units: { days: string; hours: string; minutes: string; seconds: string },
): string {
  const p = split(Math.ceil(ms / 1000));
  const parts = [
    `${two(p.hours)}${units.hours}`,
    `${two(p.minutes)}${units.minutes}`,
    `${two(p.seconds)}${units.seconds}`,
  ];
  if (p.days > 0) parts.unshift(`${p.days}${units.days}`);
  return parts.join(" ");
}

/** The decision view's four boxes: whole seconds rounded down, each at least two digits. */
export function countdownBoxes(ms: number): [string, string, string, string] {
  const p = split(Math.floor(ms / 1000));
  return [two(p.days), two(p.hours), two(p.minutes), two(p.seconds)];
}
