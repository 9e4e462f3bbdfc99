import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { describe, it } from "node:test";
import type { Page } from "playwright-core";
import { outputDir } from "../harness/paths.ts";
import { settled, submitSignIn, suiteJourney } from "../harness/index.ts";

const MEMBER = { email: "aline@tarnwick.test", password: "aline-dev-2026" };
const forcedDir = path.join(outputDir, "forced-colors");

/** Shown controls that under forced colours have neither a border nor an outline to be seen by. */
function controlsWithoutEdge(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const controls = document.querySelectorAll<HTMLElement>(
      "button, [role=tab], [role=switch], input:not([type=hidden]), select, textarea",
    );
    const missing: string[] = [];
    for (const control of controls) {
      const box = control.getBoundingClientRect();
      if (box.width === 0 || box.height === 0 || control.closest("[inert]")) continue;
      const style = getComputedStyle(control);
      const edged = ["Top", "Right", "Bottom", "Left"].some(
        (side) =>
          style.getPropertyValue(`border-${side.toLowerCase()}-style`) !== "none" &&
          parseFloat(style.getPropertyValue(`border-${side.toLowerCase()}-width`)) > 0,
      );
      // A field drawn inside a framed box has its edge on the box; a check box the system draws
      // itself (no author border applies to it) has the system's own edge.
      const framed = control.parentElement?.matches("[class*=box]") ?? false;
      const native =
        control.matches("input[type=checkbox], input[type=radio]") &&
        style.appearance !== "none" &&
        style.opacity !== "0";
      if (!edged && !framed && !native)
        missing.push(
          control.getAttribute("aria-label") ||
            control.textContent?.trim() ||
            control.outerHTML.slice(0, 120),
        );
    }
    return missing;
  });
}

/** Decoration still drawn under forced colours. */
function decorationShown(page: Page): Promise<number> {
  return page.evaluate(
    () =>
      Array.from(document.querySelectorAll("[data-decorative]")).filter(
        (layer) => getComputedStyle(layer).display !== "none",
      ).length,
  );
}

async function forcedScreen(page: Page, name: string) {
  await settled(page);
  await mkdir(forcedDir, { recursive: true });
  await page.screenshot({ path: path.join(forcedDir, `${name}.png`) });
  assert.deepEqual(await controlsWithoutEdge(page), [], `controls without an edge on ${name}`);
  assert.equal(await decorationShown(page), 0, `decoration drawn on ${name}`);
}

describe("accessibility journey", { timeout: 300000 }, () => {
  const journey = suiteJourney();

  it("announces a refused sign-in at once, through a region that was there before it", async () => {
    const { page } = journey;
    await journey.open();
    const urgent = page.locator("[aria-live=assertive]");
    await urgent.waitFor({ state: "attached" });
    assert.equal(await urgent.textContent(), "");
    await submitSignIn(page, { email: MEMBER.email, password: "pas-le-bon" });
    const toast = urgent.getByTestId("toast");
    await toast.waitFor();
    assert.equal(await toast.getAttribute("data-type"), "error");
    assert.equal(await page.locator("[aria-live=polite] [data-testid=toast]").count(), 0);
  });

  it("keeps edges, focus ring and states under forced colours on sign-in, hub, shop and a dialog", async () => {
    const { page } = journey;
    await page.emulateMedia({ forcedColors: "active" });
    await journey.open();
    await page.getByLabel("Adresse email").focus();
    await forcedScreen(page, "sign-in");
    // The focused field shows its ring in the system's highlight colour.
    const ring = await page.evaluate(() => {
      const box = document.activeElement!.closest("[class*=box]") ?? document.activeElement!;
      return getComputedStyle(box).outlineStyle;
    });
    assert.notEqual(ring, "none");

    await journey.signIn(MEMBER);
    await forcedScreen(page, "hub");

    await page.getByTestId("sidebar").getByRole("button", { name: "Boutique" }).click();
    await page.getByRole("heading", { name: "Quillets et cadeaux" }).waitFor();
    await forcedScreen(page, "shop");
    // The chosen tab is told apart by the system's highlight, not by an orange line that is gone.
    const chosen = page.getByRole("tab", { selected: true }).first();
    const [chosenColour, otherColour] = await Promise.all([
      chosen.evaluate((tab) => getComputedStyle(tab).backgroundColor),
      page
        .getByRole("tab", { selected: false })
        .first()
        .evaluate((tab) => getComputedStyle(tab).backgroundColor),
    ]);
    assert.notEqual(chosenColour, otherColour);

    await page
      .locator("article[data-product]")
      .first()
      .getByRole("button", { name: "Ajouter" })
      .click();
    const dialog = page.getByRole("dialog");
    await dialog.waitFor();
    await forcedScreen(page, "dialog");
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    await page.emulateMedia({ forcedColors: "none" });
  });
});
