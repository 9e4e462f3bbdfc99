import { execFile } from "node:child_process";
import { appendFile, mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { promisify } from "node:util";
import { outputDir } from "../../harness/paths.ts";
import { waitUntil } from "../../harness/ports.ts";
import { screenAtRest } from "../../harness/settled.ts";
import type { Browser } from "./world.ts";

const run = promisify(execFile);

/**
 * Where the pictures go: tests/e2e/output/host/, or for `make demo` the folder it names in
 * TARNWICK_HOST_SHOTS, with an index.txt listing the screens in the order they were reached.
 */
export const shotsDir = process.env.TARNWICK_HOST_SHOTS ?? path.join(outputDir, "host");

/** Waits until a page expression (JavaScript text) is truthy. */
export async function until(
  browser: Browser,
  what: string,
  expression: string,
  attempts?: number,
): Promise<void> {
  await waitUntil(
    what,
    async () => Boolean(await browser.execute(`return (${expression});`)),
    attempts,
  );
}

/** True while some element matching `selector` holds `text` in its visible text. */
export function hasText(selector: string, text: string): string {
  return `[...document.querySelectorAll(${JSON.stringify(selector)})].some((e) => e.textContent.includes(${JSON.stringify(text)}))`;
}

export const introGone = `!!document.querySelector("[data-testid=app-frame]") && !document.querySelector("[data-testid=intro]")`;
export const signInShown = `${introGone} && ${hasText("h1, h2", "Se connecter")}`;

/** The launcher window as the X server shows it, into `file`. */
export async function grabWindow(browser: Browser, file: string): Promise<void> {
  const { x, y, width, height } = await browser.getWindowRect();
  await run("import", [
    "-window",
    "root",
    "-crop",
    `${width}x${height}+${x}+${y}`,
    "+repage",
    file,
  ]);
}

/**
 * Waits for the screen to come to rest (page transition and one-off animations done), then takes
 * its picture; `moving` takes it as it is (the intro clip never rests).
 */
export async function shot(
  browser: Browser,
  name: string,
  caption: string,
  moving = false,
): Promise<void> {
  await mkdir(shotsDir, { recursive: true });
  if (!moving) await until(browser, `${name} at rest`, `(${screenAtRest})()`);
  // A view that has just changed may not be composited yet; two frames later it is on screen.
  await browser.execute(
    () =>
      new Promise<void>((done) => requestAnimationFrame(() => requestAnimationFrame(() => done()))),
  );
  const file = path.join(shotsDir, `${name}.png`);
  // The host marks the root with the mode it chose (software GL here: no compositing).
  const composited = await browser.execute(
    () => document.documentElement.dataset.compositing !== "off",
  );
  if (!composited) {
    // Drawn without compositing, the signed-in layout never answers the web view's own snapshot
    // (WebDriver's screenshot hangs); the window is then on the X screen as it is, so take it there.
    await grabWindow(browser, file);
  } else {
    await writeFile(file, Buffer.from(await browser.takeScreenshot(), "base64"));
  }
  await appendFile(path.join(shotsDir, "index.txt"), `${name}.png\t${caption}\n`);
}

/** Types into the input that follows the label with this exact text. */
export async function fill(browser: Browser, label: string, value: string): Promise<void> {
  const input = await browser.$(`//label[normalize-space()="${label}"]/following::input[1]`);
  await input.setValue(value);
}

/** Clicks the button (or tab) whose own text or accessible name is exactly `name`. */
export async function press(browser: Browser, name: string): Promise<void> {
  const control = await browser.$(
    `//*[(self::button or @role="tab") and (normalize-space()="${name}" or @aria-label="${name}")]`,
  );
  await control.waitForClickable();
  await control.click();
}

export async function signIn(
  browser: Browser,
  who: { email: string; password: string },
  remember = false,
): Promise<void> {
  await until(browser, "the sign-in screen", signInShown);
  await fill(browser, "Adresse email", who.email);
  await fill(browser, "Mot de passe", who.password);
  if (remember) {
    // The box itself is drawn by a sibling; the label is what a user clicks.
    const label = await browser.$(`//label[contains(normalize-space(), "Se souvenir")]`);
    if (!(await (await label.$("input[type=checkbox]")).isSelected())) await label.click();
    await until(
      browser,
      "remember ticked",
      `!!document.querySelector("label input[type=checkbox]:checked")`,
    );
  }
  await press(browser, "Connexion");
}

/** The bridge the interface installs, as far as the journeys call it from the page. */
declare global {
  interface Window {
    api: {
      store: {
        get<T>(key: string): Promise<T | undefined>;
        set(key: string, value: unknown): Promise<void>;
      };
      updater: { check(): Promise<string>; install(): Promise<void> };
      app: { getVersion(): Promise<string> };
      dialog: { selectFolder(): Promise<string | null> };
      window: { close(): Promise<void> };
    };
  }
}
