import type { Page } from "playwright-core";

/**
 * Run in the page: true once every page transition is idle and no one-off animation is running
 * (looping decorations never end, so they do not count). A screenshot then shows the page and not
 * the glass between two, and the pointer lands where the button will stay.
 */
export function screenAtRest(): boolean {
  const stages = Array.from(
    document.querySelectorAll<HTMLElement>("[data-testid=page-transition]"),
  );
  return (
    stages.every((stage) => stage.dataset.phase === "idle") &&
    document
      .getAnimations()
      .every(
        (animation) =>
          animation.playState !== "running" ||
          animation.effect?.getTiming().iterations === Infinity,
      )
  );
}

/** Waits for the screen to come to rest. */
export async function settled(page: Page): Promise<void> {
  await page.waitForFunction(screenAtRest);
}
