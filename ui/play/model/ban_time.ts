export type BanRemaining =
  | { key: "hub:ban.timeRemainingImminent"; values: Record<string, never> }
  | { key: "hub:ban.timeRemainingDays"; values: { days: number; hours: number } }
  | { key: "hub:ban.timeRemainingHours"; values: { hours: number; minutes: number } }
  | { key: "hub:ban.timeRemainingMinutes"; values: { minutes: number } };

/** Remaining time of a temporary ban, as the catalogue key to show and its values. */
export function banRemaining(expiresAt: string, now: number): BanRemaining {
  const d = Date.parse(expiresAt) - now;
  // An unreadable date cannot tell how long is left; "expiring soon" is the least misleading.
  if (!(d > 0)) return { key: "hub:ban.timeRemainingImminent", values: {} };
  const m = Math.floor(d / 60000);
  const days = Math.floor(m / 1440);
  const hours = Math.floor((m % 1440) / 60);
  const minutes = m % 60;
  if (days > 0) return { key: "hub:ban.timeRemainingDays", values: { days, hours } };
  if (hours > 0) return { key: "hub:ban.timeRemainingHours", values: { hours, minutes } };
  return { key: "hub:ban.timeRemainingMinutes", values: { minutes } };
}
