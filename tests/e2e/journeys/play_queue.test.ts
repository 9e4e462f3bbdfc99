import assert from "node:assert/strict";
import { describe, it } from "node:test";
import type { Page } from "playwright-core";
import { heroOverArt, suiteJourney } from "../harness/index.ts";

/** The Play button once it offers to play and takes a click. */
async function playReady(page: Page) {
  const play = page.getByTestId("play-button");
  await play.filter({ hasText: "Jouer" }).waitFor();
  await page.waitForFunction(
    () =>
      !(document.querySelector("[data-testid=play-button]") as HTMLButtonElement | null)?.disabled,
  );
  return play;
}

// A whitelisted member with Discord and Steam linked, from the stand-in's fixtures; her project's
// server already has other players waiting, so she gets a real place in the queue.
const MEMBER = { id: "usr_aline", email: "aline@tarnwick.test", password: "aline-dev-2026" };
const SERVER = { id: "srv_tarnwick_main", endpoint: "127.0.0.1:7777" };
// Her other published project, whose server listens on 127.0.0.1:7778.
const OTHER_PROJECT = "Brumeval Événements";
const OTHER_SERVER = "srv_brumeval_events";

interface HostCall {
  cmd: string;
  args: Record<string, unknown>;
}

describe("play journey", { timeout: 240000 }, () => {
  const journey = suiteJourney();

  it("queues on Play, and the admission starts the game with +connect and the server's address", async () => {
    const { page } = journey;
    await journey.open();
    await journey.signIn(MEMBER);

    // Signing in found the stand-in's game folder, so nothing stands between the player and Play.
    const gamePath = (await journey.settings()).gamePath;
    assert.equal(typeof gamePath, "string");
    const play = await playReady(page);
    assert.deepEqual(await heroOverArt(page), []);
    await journey.screen("play-hub");

    const queueRequests: string[] = [];
    page.on("request", (request) => {
      const url = new URL(request.url());
      if (url.pathname.startsWith("/api/queue/"))
        queueRequests.push(`${url.pathname}${url.search}`);
    });
    await play.click();
    const panel = page.getByTestId("queue-panel");
    await panel.waitFor();
    const detail = await page.getByTestId("queue-detail").textContent();
    assert.match(detail ?? "", /^Position \d+ \/ \d+$/);
    // The queue panel takes room in the hero column: the onboarding card under it stays clear of the character art.
    await page.getByTestId("onboarding-card").waitFor();
    assert.deepEqual(await heroOverArt(page), []);
    await journey.screen("play-queue");

    // The stand-in's own queue also lets players in on a timer; either way the admission is its.
    try {
      await journey.api.control("/queue/admit", { serverId: SERVER.id, user: MEMBER.email });
    } catch (error) {
      const queue = await journey.api.control<{ admitted: Array<{ userId: string }> }>(
        `/queue?serverId=${SERVER.id}`,
      );
      if (!queue.admitted.some((entry) => entry.userId === MEMBER.id)) throw error;
    }

    const launch = await page.waitForFunction(
      () =>
        (window as unknown as { __tarnwickStandIn: { calls(): HostCall[] } }).__tarnwickStandIn
          .calls()
          .find((call) => call.cmd === "launch_nanos_world") ?? null,
      undefined,
      { timeout: 30000 },
    );
    const call = (await launch.jsonValue()) as HostCall;
    assert.deepEqual(call.args, { folderPath: gamePath, args: ["+connect", SERVER.endpoint] });

    // The admission came over the event stream, token in the query; nothing had to poll.
    assert.ok(
      queueRequests.some((r) =>
        /^\/api\/queue\/stream\?token=[^&]+&serverId=srv_tarnwick_main$/.test(r),
      ),
      queueRequests.join("\n"),
    );
    assert.deepEqual(
      queueRequests.filter((r) => r.startsWith("/api/queue/status")),
      [],
    );

    // Once the game is started the hub is back to Play and nothing was opened in the browser.
    await play.waitFor();
    assert.deepEqual(await page.evaluate(() => window.__tarnwickStandIn!.openedUrls()), []);
    await journey.screen("play-launched");
  });

  it("queued on one project's server, then switched to another project: the game connects to the queued one", async () => {
    const { page } = journey;
    const calls = () =>
      page.evaluate(
        () =>
          (window as unknown as { __tarnwickStandIn: { calls(): HostCall[] } }).__tarnwickStandIn
            .calls()
            .filter((call) => call.cmd === "launch_nanos_world").length,
      );
    const before = await calls();
    // The game the first case started has been closed since.
    await page.evaluate(() =>
      (
        window as unknown as { __tarnwickStandIn: { setGameRunning(running: boolean): void } }
      ).__tarnwickStandIn.setGameRunning(false),
    );
    const play = await playReady(page);
    await play.click();
    await page.getByTestId("queue-panel").waitFor();

    // While waiting the player looks at the other project, whose server listens on another port.
    const otherStatus = page.waitForResponse((response) =>
      response.url().includes(`/api/servers/status?id=${OTHER_SERVER}`),
    );
    await page.locator("button[aria-haspopup=listbox]").click();
    await page.getByRole("option", { name: OTHER_PROJECT }).click();
    await page.getByRole("heading", { level: 1, name: "BRUMEVAL" }).waitFor();
    await otherStatus;
    await journey.screen("play-queue-switched");

    await journey.api.control("/queue/admit", { serverId: SERVER.id, user: MEMBER.email });
    await page.waitForFunction(
      (count) =>
        (window as unknown as { __tarnwickStandIn: { calls(): HostCall[] } }).__tarnwickStandIn
          .calls()
          .filter((call) => call.cmd === "launch_nanos_world").length > count,
      before,
      { timeout: 30000 },
    );
    const launched = await page.evaluate(
      () =>
        (window as unknown as { __tarnwickStandIn: { calls(): HostCall[] } }).__tarnwickStandIn
          .calls()
          .filter((call) => call.cmd === "launch_nanos_world")
          .at(-1)!.args.args,
    );
    assert.deepEqual(launched, ["+connect", SERVER.endpoint]);
  });
});
