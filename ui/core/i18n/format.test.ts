import { describe, expect, it } from "vitest";
import {
  formatCalendarLeaf,
  formatDate,
  formatDateTime,
  formatLongDate,
  formatLongDateTime,
  formatMoney,
  formatNumber,
  formatTime,
  formatWeekdayDate,
} from "./format";

const NNBSP = "\u202F";

describe("French formatting", () => {
  it.each([
    { value: 0, want: "0" },
    { value: 999, want: "999" },
    { value: 1000, want: `1${NNBSP}000` },
    { value: 1000000, want: `1${NNBSP}000${NNBSP}000` },
    { value: -12345, want: `-12${NNBSP}345` },
  ])("number $value", ({ value, want }) => {
    expect(formatNumber(value)).toBe(want);
  });

  it.each([
    { cents: 499, currency: "eur", want: /^4,99\s€$/ },
    { cents: 123456, currency: "EUR", want: new RegExp(`^1${NNBSP}234,56\\s€$`) },
    { cents: 500, currency: null, want: /^5,00\s€$/ },
    { cents: 1999, currency: "usd", want: /^19,99\s\$US$/ },
  ])("money $cents $currency", ({ cents, currency, want }) => {
    expect(formatMoney(cents, currency)).toMatch(want);
  });

  it("writes day/month/year and 24-hour time with seconds", () => {
    const local = new Date(2026, 11, 20, 21, 5, 9);
    expect(formatDateTime(local)).toBe("20/12/2026 21:05:09");
    expect(formatDateTime(local.toISOString())).toBe("20/12/2026 21:05:09");
    expect(formatDate(local)).toBe("20/12/2026");
    expect(formatDateTime("not a date")).toBe("");
  });

  it("writes the long forms of one local moment, and passes a text that is no date through", () => {
    const local = new Date(2026, 2, 7, 9, 4);
    expect(formatLongDate(local.toISOString())).toBe("07 mars 2026");
    expect(formatLongDateTime(local.toISOString())).toMatch(/^07 mars 2026( à |, | )09:04$/);
    expect(formatWeekdayDate(local)).toBe("Samedi 07 Mars 2026");
    expect(formatCalendarLeaf(local)).toEqual({ day: "07", month: "MARS" });
    expect(formatTime(local)).toBe("09:04");
    expect(formatLongDate("bientôt")).toBe("bientôt");
    expect(formatLongDateTime("bientôt")).toBe("bientôt");
  });
});
