import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import {
  grabWindow,
  hasText,
  introGone,
  press,
  shot,
  shotsDir,
  signIn,
  until,
} from "../harness/page.ts";
import { ALINE, startWorld, type Browser, type World } from "../harness/world.ts";
import { LAUNCHER_VERSION, NEXT_VERSION } from "../harness/identity.ts";

// The frame, the sidebar and the Update overlay in the real launcher window under Xvfb.
const SELENE = { email: "selene@tarnwick.test", password: "selene-dev-2026" };

/**
 * The window as the X server shows it. The intro's video frames are composited outside the web
 * view's own snapshot, which shows a black layer where the clip plays.
 */
async function screenGrab(browser: Browser, name: string) {
  await mkdir(shotsDir, { recursive: true });
  await grabWindow(browser, path.join(shotsDir, `${name}.png`));
}

describe("the frame in the real launcher window", { timeout: 300000 }, () => {
  let world: World;
  before(async () => {
    // Xvfb has no GPU: WebKitGTK's GL-composited video layer never reaches the X server there, so
    // the window is drawn without compositing and the clip shows in the screen grab.
    process.env.TARNWICK_COMPOSITING = "off";
    world = await startWorld();
  });
  after(async () => world?.close());

  it("plays the intro clip in WebKitGTK, then shows a toast on the sign-in frame", async () => {
    const browser = await world.launch();
    await until(
      browser,
      "the intro clip playing and shown",
      `(() => { const v = document.querySelector("[data-testid=intro] video");
        return !!v && !v.paused && v.readyState >= 2 && v.currentTime > 1.2 && getComputedStyle(v).opacity === "1"; })()`,
    );
    await screenGrab(browser, "frame-intro");
    await until(browser, "the intro gone", introGone);
    assert.equal(
      await browser.execute(
        () => document.querySelector("[data-testid=version-label]")?.textContent,
      ),
      `v${LAUNCHER_VERSION}`,
    );

    await signIn(browser, { email: ALINE.email, password: "not-the-password" });
    await until(browser, "the error toast", hasText("[data-testid=toast]", "Connexion impossible"));
    await shot(browser, "frame-sign-in-toast", "sign-in frame with an error toast");
    await until(browser, "the toast gone", `!document.querySelector("[data-testid=toast]")`);
  });

  it("lays out the sidebar for a staff member, then for a player with the notification centre", async () => {
    let browser = world.browser;
    await signIn(browser, SELENE);
    await until(browser, "the staff sidebar", hasText("[data-testid=sidebar] nav", "Staff"));
    await shot(
      browser,
      "frame-sidebar-staff",
      "signed-in layout of an ADMIN: the Staff item at the end",
    );

    // Signed in without "remember": a new launcher process starts signed out.
    browser = await world.launch();
    await signIn(browser, ALINE);
    await until(browser, "the player sidebar", hasText("[data-testid=sidebar]", ALINE.name));
    assert.equal(
      await browser.execute(() =>
        document.querySelector("[data-testid=sidebar] nav")?.textContent?.includes("Staff"),
      ),
      false,
    );
    await shot(browser, "frame-sidebar-player", "signed-in layout of a whitelisted player");

    await press(browser, "Notifications");
    await until(
      browser,
      "the notification centre",
      hasText("[data-testid=notification-centre]", "Nouvelle réponse du staff"),
    );
    await shot(browser, "frame-notification-centre", "the notification centre under the bell");
    await browser.keys("Escape");
    await until(
      browser,
      "the centre closed",
      `!document.querySelector("[data-testid=notification-centre]")`,
    );
  });

  it("blocks the window while an update downloads (0 % shows a 4 % bar), then offers the restart", async () => {
    const browser = world.browser;
    await world.api.control("/updates/publish", {
      version: NEXT_VERSION,
      platforms: ["linux-x86_64", "windows-x86_64"],
    });
    // Everything the host sends from its first download event on is held back, so the overlay can
    // be seen at 0 %; then it is delivered in order, as the host sent it.
    await browser.execute(() => {
      const w = window as unknown as {
        __tarnwickReceive: (m: unknown) => void;
        __held?: unknown[];
        __release?: () => void;
      };
      const receive = w.__tarnwickReceive;
      w.__tarnwickReceive = (message: unknown) => {
        const decoded = typeof message === "string" ? JSON.parse(message) : message;
        if (w.__held || (decoded as { event?: string } | null)?.event === "updater-download")
          (w.__held ??= []).push(message);
        else receive(message);
      };
      w.__release = () => {
        w.__tarnwickReceive = receive;
        for (const message of w.__held ?? []) receive(message);
      };
      void window.api.updater.check();
    });
    await until(
      browser,
      "the downloading overlay",
      `document.querySelector("[data-testid=update-overlay]")?.dataset.phase === "downloading"`,
    );
    await until(browser, "the download under way", `(window.__held || []).length > 0`);
    assert.equal(
      await browser.execute(
        () => document.querySelector("[data-testid=update-percent]")?.textContent,
      ),
      "0%",
    );
    assert.equal(
      await browser.execute(
        () =>
          (document.querySelector("[data-testid=progress-fill]") as HTMLElement | null)?.style
            .width,
      ),
      "4%",
    );
    await shot(
      browser,
      "frame-update-downloading",
      "mandatory update downloading: 0 % shows a 4 % bar",
    );

    await browser.execute(() => (window as unknown as { __release: () => void }).__release());
    await until(
      browser,
      "the ready overlay",
      `document.querySelector("[data-testid=update-overlay]")?.dataset.phase === "ready"`,
    );
    await shot(browser, "frame-update-ready", "update downloaded and verified: restart button");
  });
});

declare global {
  interface Window {
    __held?: unknown[];
  }
}
