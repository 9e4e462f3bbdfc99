import type { Page } from "playwright-core";

/**
 * Waits for the screen to come to rest: every page transition idle and no one-off animation
 * running (looping decorations never end, so they do not count). A screenshot then shows the page
 * and not the glass between two, and the pointer lands where the button will stay.
 */
export async function settled(page: Page): Promise<void> {
  await page.waitForFunction(() => {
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
  });
}
