import type { Page } from "playwright-core";

/**
 * The window buttons sit over every screen (the window has no system title bar): no text or
 * control a page draws may lie under them, or a press meant for it minimises or closes the window.
 * Gives the offenders, as "tag "text"" lines; parts clipped away by a scrolling ancestor do not count.
 */
export async function underTitleBar(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const bar = document.querySelector("[data-testid=title-bar-buttons]");
    if (!bar) return [];
    const zone = bar.getBoundingClientRect();
    const selector =
      "button, a, input, select, textarea, [role=tab], [role=button], h1, h2, h3, h4, p, label, li";
    const offenders: string[] = [];
    for (const element of Array.from(document.querySelectorAll<HTMLElement>(selector))) {
      if (bar.contains(element)) continue;
      const style = getComputedStyle(element);
      if (style.visibility === "hidden" || style.display === "none" || Number(style.opacity) === 0)
        continue;
      let { left, top, right, bottom } = element.getBoundingClientRect();
      for (let parent = element.parentElement; parent; parent = parent.parentElement) {
        if (getComputedStyle(parent).overflow === "visible") continue;
        const clip = parent.getBoundingClientRect();
        left = Math.max(left, clip.left);
        top = Math.max(top, clip.top);
        right = Math.min(right, clip.right);
        bottom = Math.min(bottom, clip.bottom);
      }
      const overlaps =
        left < zone.right && right > zone.left && top < zone.bottom && bottom > zone.top;
      if (overlaps)
        offenders.push(
          `${element.tagName.toLowerCase()} "${(element.textContent ?? "").trim().slice(0, 40)}"`,
        );
    }
    return offenders;
  });
}
