import { invokeHost } from "@/core/bridge";

/** The screens a start leads to, each told by an element only it shows. */
const SCREENS: ReadonlyArray<readonly [name: string, selector: string]> = [
  ["sign-in", 'input[type="password"]'],
  ["hub", '[data-testid="hub"]'],
];

/**
 * Writes one console line the first time each start-up screen (the sign-in form; the hub, reached
 * through it or straight from a remembered session) has been painted. The host copies the page's
 * console to its standard output, so start-up time can be read from outside without a debugger
 * (bench/ does). Watching ends once the hub has been reported. The first screen painted is also
 * this version's health mark (`markStarted`): an update just installed has proved it starts.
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
  const report = (name: string) =>
    requestAnimationFrame(() =>
      requestAnimationFrame(() => {
        log(`tarnwick: first screen painted: ${name} at ${Math.round(performance.now())} ms`);
        if (!marked) markStarted();
        marked = true;
      }),
    );
  const look = () => {
    for (const [name, selector] of SCREENS) {
      if (reported.has(name) || !doc.querySelector(selector)) continue;
      reported.add(name);
      report(name);
    }
    return reported.size === SCREENS.length || reported.has("hub");
  };
  if (look()) return;
  const observer = new MutationObserver(() => {
    if (look()) observer.disconnect();
  });
  observer.observe(doc.documentElement, { childList: true, subtree: true });
}
