// The page's console lines about the intro (ui/app/intro_frame.ts, ui/app/first_paint.ts) and what
// they say about a start.

/** "tarnwick: intro first frame at 412 ms (frame callback)" */
export const INTRO_FIRST_FRAME = /tarnwick: intro first frame at (\d+) ms \(([^)]+)\)/;
/** "tarnwick: intro removed at 5230 ms over {"screen":"sign-in"} painted at 1210" */
export const INTRO_REMOVED =
  /tarnwick: intro removed at (\d+) ms over (\{.*?\}) painted at (\d+|never)/;

export interface Under {
  screen: string;
  name?: string;
  balance?: string;
  project?: string;
}

/** What a start must have painted under the intro: the sign-in, or the hub with its data. */
export type Expected = { screen: "sign-in" } | Required<Under>;

/** Digits only: the page writes 1250 as "1 250" with a narrow no-break space in French. */
const digits = (text = "") => text.replace(/\D/g, "");
const fold = (text = "") => text.normalize("NFC").toLocaleUpperCase("fr");

/**
 * Whether the screen under the intro was painted, with what the player looks for, before the
 * intro went: its last painted state (the page notes it two frames after each change) against
 * what the start should show.
 */
export function readyUnder(line: RegExpMatchArray, expected: Expected) {
  const removedAt = Number(line[1]);
  const under = JSON.parse(line[2]) as Under;
  const paintedAt = line[3] === "never" ? null : Number(line[3]);
  const missing: string[] = [];
  if (paintedAt === null || paintedAt > removedAt) missing.push("nothing painted under it");
  else if (under.screen !== expected.screen)
    missing.push(`${under.screen} instead of ${expected.screen}`);
  else if (expected.screen === "hub") {
    const hub = expected as Required<Under>;
    if (under.name !== hub.name) missing.push(`name "${under.name}"`);
    if (digits(under.balance) !== digits(hub.balance)) missing.push(`balance "${under.balance}"`);
    if (fold(under.project) !== fold(hub.project)) missing.push(`project "${under.project}"`);
  }
  return { ready: missing.length === 0, removedAt, paintedAt, under, missing };
}
