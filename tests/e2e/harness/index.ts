import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before } from "node:test";
import type { BrowserContext, Page } from "playwright-core";
import { checkScreen } from "./a11y.ts";
import { launchChromium } from "./browser.ts";
import { buildInterface } from "./build.ts";
import { startDevApi, type DevApi } from "./devapi.ts";
import { submitSignIn, type Account } from "./sign_in.ts";
import { serveFolder } from "./static_server.ts";

export { checkScreen } from "./a11y.ts";
export { heroOverArt } from "./hub_art.ts";
export { answerCivilQuestions } from "./recruitment_form.ts";
export { settled } from "./settled.ts";
export { submitSignIn, type Account } from "./sign_in.ts";

export interface Journey {
  api: DevApi;
  /** Where the built interface is served ("http://127.0.0.1:PORT"). */
  uiOrigin: string;
  context: BrowserContext;
  page: Page;
  /** Opens the interface afresh, as a launcher start does, and waits for the frame and the intro to pass. */
  open(): Promise<void>;
  /** Waits for the frame and for the intro to pass, after a start the interface made itself (a reload). */
  ready(): Promise<void>;
  /** The browser stand-in's settings store (what the host's settings file would hold). */
  settings(): Promise<Record<string, unknown>>;
  /** Screenshot plus the accessibility check. */
  screen(name: string): Promise<void>;
  /** Signs in on the sign-in screen with a seeded account and waits for the hub. */
  signIn(account: Account, options?: { remember?: boolean }): Promise<void>;
  close(): Promise<void>;
}

/**
 * One suite's world: a temporary HOME, the stand-in API on a free port, the interface built for
 * it and served on another, and a headless Chromium with its own profile.
 */
export async function startJourney(): Promise<Journey> {
  const home = await mkdtemp(path.join(tmpdir(), "tarnwick-e2e-home-"));
  const cleanups: Array<() => Promise<unknown>> = [
    () => rm(home, { recursive: true, force: true }),
  ];
  const close = async () => {
    for (const cleanup of cleanups.reverse()) await cleanup().catch(() => {});
  };
  try {
    const api = await startDevApi(home);
    cleanups.push(() => api.stop());
    const outDir = await buildInterface(api.origin, home);
    cleanups.push(() => rm(outDir, { recursive: true, force: true }));
    const site = await serveFolder(outDir);
    cleanups.push(() => site.close());
    const context = await launchChromium(path.join(home, "chromium-profile"));
    cleanups.push(() => context.close());
    const page = context.pages()[0] ?? (await context.newPage());
    const problems: string[] = [];
    page.on("pageerror", (error) => problems.push(String(error)));
    const ready = async () => {
      await page.getByTestId("app-frame").waitFor();
      await page.getByTestId("intro").waitFor({ state: "detached", timeout: 20000 });
      if (problems.length) throw new Error(`The page failed: ${problems.join("\n")}`);
    };

    return {
      api,
      uiOrigin: site.origin,
      context,
      page,
      async open() {
        await page.goto(`${site.origin}/index.html`);
        await ready();
      },
      ready,
      settings: () => page.evaluate(() => window.__tarnwickStandIn!.settings()),
      screen: (name) => checkScreen(page, name),
      async signIn(account, options) {
        await submitSignIn(page, account, options);
        await page.getByTestId("hub").waitFor();
      },
      close,
    };
  } catch (error) {
    await close();
    throw error;
  }
}

/**
 * The journey of the suite it is called in: its world starts before the first test (then
 * `setUp` runs on it, if given) and closes after the last.
 */
export function suiteJourney(setUp?: (journey: Journey) => Promise<void>): Journey {
  let running: Journey | undefined;
  before(async () => {
    running = await startJourney();
    await setUp?.(running);
  });
  after(() => running?.close());
  return new Proxy({} as Journey, {
    get(_, key) {
      if (!running) throw new Error("the suite's journey runs only while its tests do");
      return running[key as keyof Journey];
    },
  });
}

declare global {
  interface Window {
    __tarnwickStandIn?: {
      settings(): Record<string, unknown>;
      openedUrls(): string[];
      emit(event: string, payload: unknown): void;
    };
  }
}
