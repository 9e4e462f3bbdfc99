import { describe, expect, it } from "vitest";
import { banRemaining } from "./ban_time";

const NOW = Date.parse("2026-03-01T12:00:00Z");
const at = (ms: number) => new Date(NOW + ms).toISOString();
const MIN = 60_000;

describe("banRemaining", () => {
  it.each([
    [
      "1 day 2 hours 5 minutes",
      at((1440 + 125) * MIN),
      "hub:ban.timeRemainingDays",
      { days: 1, hours: 2 },
    ],
    [
      "3 hours 7 minutes 30 s",
      at(187.5 * MIN),
      "hub:ban.timeRemainingHours",
      { hours: 3, minutes: 7 },
    ],
    ["59 seconds", at(59_000), "hub:ban.timeRemainingMinutes", { minutes: 0 }],
    ["exactly one hour", at(60 * MIN), "hub:ban.timeRemainingHours", { hours: 1, minutes: 0 }],
    ["exactly now", at(0), "hub:ban.timeRemainingImminent", {}],
    ["already past", at(-MIN), "hub:ban.timeRemainingImminent", {}],
    ["not a date", "soon", "hub:ban.timeRemainingImminent", {}],
  ])("%s", (_name, expiresAt, key, values) => {
    expect(banRemaining(expiresAt, NOW)).toEqual({ key, values });
  });
});
