/**
 * French formatting for dates, counts and money, whatever the interface language. Groups use the
 * narrow no-break space (U+202F); some ICU builds give U+00A0 or a plain space, so it is normalised.
 */
const NARROW_NBSP = "\u202F";

const dateTime = new Intl.DateTimeFormat("fr-FR", {
  day: "2-digit",
  month: "2-digit",
  year: "numeric",
  hour: "2-digit",
  minute: "2-digit",
  second: "2-digit",
  hourCycle: "h23",
});
const dateOnly = new Intl.DateTimeFormat("fr-FR", {
  day: "2-digit",
  month: "2-digit",
  year: "numeric",
});
const longDate = new Intl.DateTimeFormat("fr-FR", {
  day: "2-digit",
  month: "long",
  year: "numeric",
});
const longDateTime = new Intl.DateTimeFormat("fr-FR", {
  day: "2-digit",
  month: "long",
  year: "numeric",
  hour: "2-digit",
  minute: "2-digit",
  hourCycle: "h23",
});
const weekdayDate = new Intl.DateTimeFormat("fr-FR", {
  weekday: "long",
  day: "2-digit",
  month: "long",
  year: "numeric",
});
const dayOfMonth = new Intl.DateTimeFormat("fr-FR", { day: "2-digit" });
const shortMonth = new Intl.DateTimeFormat("fr-FR", { month: "short" });
const hourMinute = new Intl.DateTimeFormat("fr-FR", { hour: "2-digit", minute: "2-digit" });
const wholeNumber = new Intl.NumberFormat("fr-FR", { maximumFractionDigits: 0, useGrouping: true });

function toDate(value: string | number | Date): Date | null {
  const date = value instanceof Date ? value : new Date(value);
  return Number.isNaN(date.getTime()) ? null : date;
}

function narrowGroups(text: string): string {
  return text.replace(/[\u00A0\u202F ](?=\d)/g, NARROW_NBSP);
}

/** "20/12/2026 14:05:09"; an unreadable date gives an empty text. */
export function formatDateTime(value: string | number | Date): string {
  const date = toDate(value);
  if (!date) return "";
  const parts = Object.fromEntries(
    dateTime.formatToParts(date).map((part) => [part.type, part.value]),
  );
  return `${parts.day}/${parts.month}/${parts.year} ${parts.hour}:${parts.minute}:${parts.second}`;
}

/** "20/12/2026"; an unreadable date gives an empty text. */
export function formatDate(value: string | number | Date): string {
  const date = toDate(value);
  return date ? dateOnly.format(date) : "";
}

/** "05 mars 2026"; a text that is not a date is shown as it came. */
export function formatLongDate(value: string): string {
  const date = toDate(value);
  return date ? longDate.format(date) : value;
}

/** "05 mars 2026 à 14:07"; a text that is not a date is shown as it came. */
export function formatLongDateTime(value: string): string {
  const date = toDate(value);
  return date ? longDateTime.format(date) : value;
}

/** "Samedi 05 Mars 2026": every word capitalised, as a heading. */
export function formatWeekdayDate(date: Date): string {
  return weekdayDate
    .format(date)
    .replace(/(^|\s)(\p{L})/gu, (_, space, letter: string) => space + letter.toUpperCase());
}

/** A calendar leaf: the day "05" and the month "MARS" (no abbreviation dot). */
export function formatCalendarLeaf(date: Date): { day: string; month: string } {
  return {
    day: dayOfMonth.format(date),
    month: shortMonth.format(date).replace(".", "").toUpperCase(),
  };
}

/** "14:07". */
export function formatTime(date: Date): string {
  return hourMinute.format(date);
}

/** Whole numbers with groups of three: 1 000 000 (narrow no-break spaces). */
export function formatNumber(value: number): string {
  return narrowGroups(wholeNumber.format(Math.round(value)));
}

/** Cents as a French currency amount: 499 "eur" gives "4,99 €". */
export function formatMoney(cents: number, currency: string | null | undefined = "eur"): string {
  const code = (currency || "eur").toUpperCase();
  let formatter: Intl.NumberFormat;
  try {
    formatter = new Intl.NumberFormat("fr-FR", { style: "currency", currency: code });
  } catch {
    formatter = new Intl.NumberFormat("fr-FR", { style: "currency", currency: "EUR" });
  }
  // Groups use the narrow space; the space before the symbol stays the one ICU gives.
  return formatter
    .formatToParts(cents / 100)
    .map((part) => (part.type === "group" ? NARROW_NBSP : part.value))
    .join("");
}
