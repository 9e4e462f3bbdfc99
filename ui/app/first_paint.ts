import { invokeHost } from "@/core/bridge";

/** The screens a start leads to, each told by an element only it shows. */
const SCREENS: ReadonlyArray<readonly [name: string, selector: string]> = [
  ["sign-in", 'input[type="password"]'],
  ["hub", '[data-testid="hub"]'],
];

const now = () => Math.round(performance.now());
const text = (doc: Document, selector: string) =>
  doc.querySelector(selector)?.textContent?.trim() ?? "";

/** What the intro covers: the screen, and on the hub the data a player looks for first. */
export function screenUnder(doc: Document = document) {
  const screen = SCREENS.find(([, selector]) => doc.querySelector(selector))?.[0] ?? "none";
  if (screen !== "hub") return { screen };
  return {
    screen,
    name: text(doc, '[data-testid="player-name"]'),
    balance: text(doc, '[data-testid="balance"]'),
    project: text(doc, '[data-testid="hub-hero"] h1'),
  };
}

/**
 * Writes one console line the first time each start-up screen (the sign-in form; the hub, reached
 * through it or straight from a remembered session) has been painted, and one when the intro's
 * layer goes, with what was painted under it by then. The host copies the page's console to its
 * standard output, so start-up can be read from outside without a debugger (bench/ does).
 * Watching ends once the intro is gone and the hub has been reported. The first screen painted is
 * also this version's health mark (`markStarted`): an update just installed has proved it starts.
 */
export function reportFirstScreen(
  doc: Document = document,
  log: (text: string) => void = console.info,
  markStarted: () => void = () =>
    void invokeHost("app_report_first_screen").catch((error: unknown) =>
      console.error("tarnwick: the start could not be marked:", error),
    ),
) {
  const reported = new Set<string>();
  let marked = false;
  // The second frame callback runs once the frame holding the change has been drawn.
  const painted = (then: () => void) => requestAnimationFrame(() => requestAnimationFrame(then));
  const report = (name: string) =>
    painted(() => {
      log(`tarnwick: first screen painted: ${name} at ${now()} ms`);
      if (!marked) markStarted();
      marked = true;
    });
  let introShown = doc.getElementById("intro") !== null;
  // What the intro covered in the last frame drawn before it went.
  let under: { at: number; what: ReturnType<typeof screenUnder> } | null = null;
  let seen = 0;
  const noteUnder = () => {
    const what = screenUnder(doc);
    const order = ++seen;
    painted(() => {
      if (introShown && order === seen) under = { at: now(), what };
    });
  };
  const look = () => {
    for (const [name, selector] of SCREENS) {
      if (reported.has(name) || !doc.querySelector(selector)) continue;
      reported.add(name);
      report(name);
    }
    if (introShown) {
      if (doc.getElementById("intro")) noteUnder();
      else {
        introShown = false;
        const last = under as { at: number; what: ReturnType<typeof screenUnder> } | null;
        log(
          `tarnwick: intro removed at ${now()} ms over ${JSON.stringify(last?.what ?? { screen: "none" })} painted at ${last?.at ?? "never"}`,
        );
      }
    }
    return !introShown && (reported.size === SCREENS.length || reported.has("hub"));
  };
  if (look()) return;
  const observer = new MutationObserver(() => {
    if (look()) observer.disconnect();
  });
  observer.observe(doc.documentElement, { childList: true, subtree: true, characterData: true });
}
