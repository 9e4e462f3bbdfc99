/** The screens a start can lead to, each told by an element only it shows. */
const FIRST_SCREENS: ReadonlyArray<readonly [name: string, selector: string]> = [
  ["sign-in", 'input[type="password"]'],
  ["hub", '[data-testid="hub"]'],
];

/**
 * Writes one console line once the first screen of this start (the sign-in form, or the hub for a
 * remembered session) has been painted. The host copies the page's console to its standard output,
 * so start-up time can be read from outside without a debugger (bench/ does).
 */
export function reportFirstScreen(doc: Document = document, log: (text: string) => void = console.info) {
  const shown = () => FIRST_SCREENS.find(([, selector]) => doc.querySelector(selector))?.[0];
  // The second frame callback runs once the frame holding the change has been drawn.
  const report = (name: string) =>
    requestAnimationFrame(() =>
      requestAnimationFrame(() => log(`tarnwick: first screen painted: ${name} at ${Math.round(performance.now())} ms`)),
    );
  const now = shown();
  if (now) {
    report(now);
    return;
  }
  const observer = new MutationObserver(() => {
    const name = shown();
    if (!name) return;
    observer.disconnect();
    report(name);
  });
  observer.observe(doc.documentElement, { childList: true, subtree: true });
}
