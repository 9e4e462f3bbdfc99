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

function parse(value: string): Date | null {
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? null : date;
}

/** "05 mars 2026"; a text that is not a date is shown as it came. */
export function frenchLongDate(value: string): string {
  const date = parse(value);
  return date ? longDate.format(date) : value;
}

/** "05 mars 2026 à 14:07" in French conventions whatever the interface language. */
export function frenchLongDateTime(value: string): string {
  const date = parse(value);
  return date ? longDateTime.format(date) : value;
}
