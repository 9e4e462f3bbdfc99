import { AxeBuilder } from "@axe-core/playwright";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import type { Page } from "playwright-core";
import { outputDir } from "./paths.ts";
import { underTitleBar } from "./title_bar.ts";

/**
 * Every screen a journey reaches goes through here: a screenshot for the record, a check that
 * nothing lies under the window buttons, then axe-core with every rule, colour contrast included.
 * Serious and critical findings fail the journey. No colour is excused today: the palette's own
 * colours that the journeys reach all read at 4.5:1, and texts over gradients or pictures are left
 * by axe-core as "incomplete", which does not fail.
 */
export async function checkScreen(page: Page, name: string): Promise<void> {
  await mkdir(outputDir, { recursive: true });
  await page.screenshot({ path: path.join(outputDir, `${name}.png`) });
  const covered = await underTitleBar(page);
  if (covered.length > 0)
    throw new Error(`On screen "${name}" the window buttons cover:\n  ${covered.join("\n  ")}`);
  const result = await new AxeBuilder({ page }).analyze();
  const blocking = result.violations.filter(
    (violation) => violation.impact === "serious" || violation.impact === "critical",
  );
  if (blocking.length === 0) return;
  const report = blocking
    .map((violation) => {
      const nodes = violation.nodes.map(
        (node) => `    ${node.target.join(" ")}: ${node.failureSummary?.split("\n").join(" ")}`,
      );
      return `  [${violation.impact}] ${violation.id}: ${violation.help}\n${nodes.join("\n")}`;
    })
    .join("\n");
  throw new Error(`Accessibility problems on screen "${name}":\n${report}`);
}
