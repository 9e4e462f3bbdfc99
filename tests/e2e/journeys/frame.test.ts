import assert from "node:assert/strict";
import { describe, it } from "node:test";
import type { Page } from "playwright-core";
import { type Journey, settled, submitSignIn, suiteJourney } from "../harness/index.ts";

// From the stand-in's fixtures: an ADMIN, a whitelisted player and a banned player.
const STAFF = { email: "selene@tarnwick.test", password: "selene-dev-2026" };
const PLAYER = { email: "aline@tarnwick.test", password: "aline-dev-2026" };
const BANNED = { email: "brennan@tarnwick.test", password: "brennan-dev-2026" };

interface StandIn {
  handle(cmd: string, handler: (args: Record<string, unknown>) => unknown): void;
  emit(event: string, payload: unknown): void;
  calls(): Array<{ cmd: string; args: Record<string, unknown> }>;
}

/** A launcher start without a remembered session. */
async function restart(journey: Journey) {
  await journey.page.evaluate(() => window.localStorage.clear());
  await journey.page.reload();
  await journey.open();
  await journey.page.getByRole("heading", { name: "Se connecter" }).waitFor();
}

async function navLabels(page: Page): Promise<string[]> {
  return page.getByTestId("sidebar").getByRole("navigation").getByRole("button").allInnerTexts();
}

describe("frame, sidebar and update overlay journey", { timeout: 240000 }, () => {
  const journey = suiteJourney(async ({ context }) => {
    // Only loopback is reachable in tests: Discord's image service is refused, so avatars fall back to letters.
    await context.route(
      (url) => !["127.0.0.1", "localhost"].includes(url.hostname),
      (route) => route.abort(),
    );
  });

  it("plays the intro over the frame, then leaves the sign-in screen", async () => {
    const { page } = journey;
    await page.goto(`${journey.uiOrigin}/index.html`);
    await page.getByTestId("intro").waitFor();
    // The clip really decodes and runs in Chromium, not just sits there.
    await page.waitForFunction(() => {
      const video = document.querySelector<HTMLVideoElement>("[data-testid=intro] video");
      return !!video && !video.paused && video.readyState >= 2 && video.currentTime > 1.2;
    });
    await journey.screen("frame-intro");
    await page.getByTestId("intro").waitFor({ state: "detached" });
    await page.getByRole("heading", { name: "Se connecter" }).waitFor();
    assert.equal(await page.getByTestId("version-label").innerText(), "v1.0.51");
  });

  it("shows a toast on the sign-in frame", async () => {
    const { page } = journey;
    await submitSignIn(page, { email: PLAYER.email, password: "not-the-password" });
    const shown = page.getByTestId("toast").filter({ hasText: "Connexion impossible" });
    await shown.waitFor();
    // An error toast reads like the others: its message in 65 % white under the title.
    assert.equal(
      await shown
        .locator("p")
        .nth(1)
        .evaluate((message) => getComputedStyle(message).color),
      "rgba(255, 255, 255, 0.65)",
    );
    await settled(page);
    await journey.screen("sign-in-toast");
    await shown.waitFor({ state: "detached" });
  });

  it("lays out the sidebar for a staff member", async () => {
    const { page } = journey;
    await journey.signIn(STAFF);
    const sidebar = page.getByTestId("sidebar");
    await sidebar.getByText("Sélène").waitFor();
    await sidebar.getByText("Admin", { exact: true }).waitFor();
    assert.deepEqual((await navLabels(page)).at(-1), "Staff");
    // The dot follows the system's network state: a run in a namespace with loopback only is offline to Chromium.
    const online = await page.evaluate(() => navigator.onLine);
    const dotLabel = online ? "Connexion correcte" : "Déconnecté du launcher";
    await page
      .getByTestId("connection-dot")
      .and(page.getByRole("img", { name: dotLabel }))
      .waitFor();
    await settled(page);
    await journey.screen("sidebar-staff");

    await sidebar.getByRole("button", { name: "Notifications" }).click();
    await page.getByTestId("notification-centre").getByText("Aucune notification").waitFor();
    await page.getByTestId("hub").click({ position: { x: 600, y: 400 } });
    await page.getByTestId("notification-centre").waitFor({ state: "detached" });

    // Keyboard focus stays visible on the highlighted item too.
    await sidebar.getByRole("button", { name: "Paramètres" }).focus();
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), "Accueil");
    // The ring must stand out from the orange of the current item it surrounds.
    const ring = await page.evaluate(() => getComputedStyle(document.activeElement!).outlineColor);
    assert.equal(ring, "rgb(255, 255, 255)", `focus ring on the current item: ${ring}`);
    await settled(page);
    await journey.screen("sidebar-keyboard-focus");

    await sidebar.getByRole("button", { name: "Tickets" }).click();
    await sidebar.locator("button[aria-current=page]", { hasText: "Tickets" }).waitFor();
  });

  it("lays out the sidebar for a player with her notifications, and dims the shop for a banned one", async () => {
    const { page } = journey;
    await restart(journey);
    await journey.signIn(PLAYER);
    await page.getByTestId("sidebar").getByText("Aline").waitFor();
    const labels = await navLabels(page);
    assert.ok(!labels.includes("Staff"), `no staff item for a player: ${labels.join(", ")}`);
    assert.ok(!labels.includes("Recrutement"), "a whitelisted player has no recruitment item");
    await settled(page);
    await journey.screen("sidebar-player");

    await page.getByTestId("sidebar").getByRole("button", { name: "Notifications" }).click();
    const centre = page.getByTestId("notification-centre");
    await centre.getByText("Nouvelle réponse du staff").waitFor();
    await settled(page);
    await journey.screen("notification-centre");
    await centre.getByRole("button", { name: "Tout lire" }).click();
    await centre.getByRole("button", { name: "Tout lire" }).waitFor({ state: "detached" });
    await page.keyboard.press("Escape");
    await centre.waitFor({ state: "detached" });

    await restart(journey);
    await journey.signIn(BANNED);
    const shop = page.getByTestId("sidebar").getByRole("button", { name: "Boutique" });
    await shop.waitFor();
    assert.equal(await shop.getAttribute("aria-disabled"), "true");
    assert.equal(await shop.getAttribute("title"), "Accès restreint : compte banni");
    await settled(page);
    await journey.screen("sidebar-banned");
  });

  it("blocks the launcher while an update downloads (0 % shows a 4 % bar) and offers the restart", async () => {
    const { page } = journey;
    await restart(journey);
    // The host's update component, played by the stand-in: one update found, a download the journey drives.
    await page.evaluate(() => {
      const standIn = (window as unknown as { __tarnwickStandIn: StandIn }).__tarnwickStandIn;
      standIn.handle("updater_check", () => ({
        id: 7,
        currentVersion: "1.0.51",
        version: "1.0.52",
        date: null,
        notes: "",
        rawJson: {},
      }));
      standIn.handle(
        "updater_download",
        () =>
          new Promise(
            (resolve) =>
              ((window as unknown as { finishDownload: (v: unknown) => void }).finishDownload =
                resolve),
          ),
      );
      standIn.handle("updater_install", () => null);
      standIn.handle("process_restart", () => null);
      void (
        window as unknown as { api: { updater: { check(): Promise<unknown> } } }
      ).api.updater.check();
    });
    const overlay = page.getByTestId("update-overlay");
    await overlay.waitFor();
    const emit = (payload: unknown) =>
      page.evaluate(
        (p) =>
          (window as unknown as { __tarnwickStandIn: StandIn }).__tarnwickStandIn.emit(
            "updater-download",
            p,
          ),
        payload,
      );
    await emit({ id: 7, event: "Started", contentLength: 1000 });
    await emit({ id: 7, event: "Progress", chunkLength: 0 });
    await page.getByTestId("update-percent").filter({ hasText: "0%" }).waitFor();
    assert.equal(
      await page.getByTestId("progress-fill").evaluate((node) => (node as HTMLElement).style.width),
      "4%",
    );
    await overlay.getByText("v1.0.52").waitFor();
    await settled(page);
    await journey.screen("update-downloading");

    // The screen under the veil takes no input.
    const box = (await page
      .getByRole("button", { name: "Connexion", includeHidden: true })
      .boundingBox())!;
    const onTop = await page.evaluate(
      ([x, y]) => document.elementFromPoint(x, y)?.closest("[data-testid=update-overlay]") !== null,
      [box.x + box.width / 2, box.y + box.height / 2],
    );
    assert.equal(onTop, true);

    await emit({ id: 7, event: "Progress", chunkLength: 376 });
    await page.getByTestId("update-percent").filter({ hasText: "38%" }).waitFor();
    await emit({ id: 7, event: "Finished" });
    await page.evaluate(() =>
      (window as unknown as { finishDownload: (v: unknown) => void }).finishDownload(null),
    );
    const restartButton = page.getByRole("button", { name: "Redémarrer" });
    await restartButton.waitFor();
    await settled(page);
    await journey.screen("update-ready");
    await restartButton.click();
    await page.waitForFunction(() =>
      (window as unknown as { __tarnwickStandIn: StandIn }).__tarnwickStandIn
        .calls()
        .some((call) => call.cmd === "updater_install"),
    );
  });
});
