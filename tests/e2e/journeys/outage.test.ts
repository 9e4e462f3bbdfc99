import assert from "node:assert/strict";
import { describe, it } from "node:test";
import type { Page } from "playwright-core";
import { answerCivilQuestions, type Journey, suiteJourney } from "../harness/index.ts";
import { waitUntil } from "../harness/ports.ts";

// Not yet whitelisted: an application to answer. Whitelisted and linked: shop, tickets, Play.
const APPLICANT = { email: "dorian@tarnwick.test", password: "dorian-dev-2026" };
const MEMBER = { email: "aline@tarnwick.test", password: "aline-dev-2026" };
const STAFF = { id: "usr_selene", email: "selene@tarnwick.test", password: "selene-dev-2026" };
const QUEUE_TOPIC = "queue:srv_tarnwick_main";

/** What a browser or the client says of a request that got no answer; a player must never read it. */
const TRANSPORT_TEXT = /Failed to fetch|Request timed out|NetworkError|Load failed|fetch failed/i;

interface SeenRequest {
  seq: number;
  method: string;
  path: string;
  token: string | null;
}

interface HostCall {
  cmd: string;
}

async function setDown(journey: Journey, down: boolean) {
  await journey.api.control("/outage", { down });
}

/** Only the operation's own French text is on screen. */
async function assertNoTransportText(page: Page) {
  assert.doesNotMatch(await page.locator("body").innerText(), TRANSPORT_TEXT);
}

async function toastSaying(page: Page, text: string) {
  const toast = page.getByTestId("toast").filter({ hasText: text });
  await toast.waitFor();
  return toast;
}

async function goTo(page: Page, item: string) {
  await page.getByTestId("sidebar").getByRole("button", { name: item }).click();
}

async function signOut(page: Page) {
  await page.getByRole("button", { name: "Paramètres" }).click();
  await page.getByRole("tab", { name: "Compte" }).click();
  await page.getByRole("button", { name: "Se déconnecter" }).click();
  await page.getByRole("heading", { name: "Se connecter" }).waitFor();
}

async function draftHolds(journey: Journey, text: string): Promise<boolean> {
  const settings = await journey.settings();
  return Object.entries(settings).some(
    ([key, value]) => key.startsWith("recruitmentDraft:") && JSON.stringify(value).includes(text),
  );
}

/** Play is shown and may be pressed. */
async function playReady(page: Page) {
  await page.waitForFunction(
    () =>
      (document.querySelector("[data-testid=play-button]") as HTMLButtonElement | null)
        ?.disabled === false,
  );
}

const launches = (page: Page) =>
  page.evaluate(
    () =>
      (window as unknown as { __tarnwickStandIn: { calls(): HostCall[] } }).__tarnwickStandIn
        .calls()
        .filter((call) => call.cmd === "launch_nanos_world").length,
  );

describe("the API going away", { timeout: 300000 }, () => {
  const journey = suiteJourney();

  it("a recruitment form that cannot be read offers no Submit, and the draft survives reloads", async () => {
    const { page } = journey;
    await journey.open();
    await journey.signIn(APPLICANT, { remember: true });
    await goTo(page, "Recrutement");
    await page.getByRole("button", { name: "Commencer ma candidature" }).click();
    await page.getByRole("radio", { name: /Civil/ }).click();
    await page.getByRole("button", { name: "Continuer" }).click();
    await page.getByLabel("Nom et prénom de votre personnage").fill("Jeanne Marlot");
    await page.waitForFunction(() =>
      Object.entries(window.__tarnwickStandIn!.settings()).some(
        ([key, value]) =>
          key.startsWith("recruitmentDraft:") && JSON.stringify(value).includes("Jeanne Marlot"),
      ),
    );

    // Only the form's request fails from here on.
    await page.route("**/api/recruitment/types/*/form**", (route) =>
      route.abort("connectionrefused"),
    );
    for (let start = 0; start < 2; start++) {
      await journey.open();
      await page.getByTestId("hub").waitFor();
      await goTo(page, "Recrutement");
      await page
        .getByRole("alert")
        .filter({ hasText: "Impossible de charger le formulaire de candidature." })
        .waitFor();
      assert.equal(await page.getByRole("button", { name: "Soumettre" }).count(), 0);
      assert.ok(
        await draftHolds(journey, "Jeanne Marlot"),
        "the draft should outlive a form that cannot be read",
      );
      await assertNoTransportText(page);
    }
    await journey.screen("outage-recruitment-form-failed");

    await page.unroute("**/api/recruitment/types/*/form**");
    await page.getByRole("button", { name: "Réessayer" }).click();
    await page.getByLabel("Nom et prénom de votre personnage").waitFor();
    assert.equal(
      await page.getByLabel("Nom et prénom de votre personnage").inputValue(),
      "Jeanne Marlot",
    );
  });

  it("stops in the middle of a recruitment answer, the shop, a new ticket and the Play queue, and recovers", async () => {
    const { page } = journey;

    // A recruitment answer: the submit fails, every answer stays, the second submit goes through.
    await answerCivilQuestions(page);
    await page.getByLabel(/Vidéo de présentation/).fill("https://videos.example.test/jeanne");
    await page.getByLabel("Métier envisagé").fill("Mécanicienne");
    await setDown(journey, true);
    await page.getByRole("button", { name: "Soumettre" }).click();
    await toastSaying(page, "Impossible de soumettre la candidature.");
    await assertNoTransportText(page);
    assert.equal(
      await page.getByLabel("Nom et prénom de votre personnage").inputValue(),
      "Jeanne Marlot",
    );
    assert.equal(await page.getByLabel("Métier envisagé").inputValue(), "Mécanicienne");
    await journey.screen("outage-recruitment-submit");
    await setDown(journey, false);
    await page.getByRole("button", { name: "Soumettre" }).click();
    await page.getByRole("heading", { name: "Étude de votre dossier" }).waitFor();
    await signOut(page);

    // The shop: the add fails with the shop's own text, the dialog stays; once back, it adds.
    await journey.signIn(MEMBER);
    await goTo(page, "Boutique");
    await page.getByRole("heading", { name: "Quillets et cadeaux" }).waitFor();
    const firstPack = page.locator("article[data-product]").first();
    await firstPack.getByRole("button", { name: "Ajouter" }).click();
    const dialog = page.getByRole("dialog");
    await setDown(journey, true);
    await dialog.getByRole("button", { name: "Ajouter au panier" }).click();
    await toastSaying(page, "Impossible d'ajouter cet article au panier.");
    await assertNoTransportText(page);
    await journey.screen("outage-shop-add");
    await setDown(journey, false);
    await dialog.getByRole("button", { name: "Ajouter au panier" }).click();
    await page.getByRole("region", { name: "Panier" }).waitFor();
    assert.equal(await dialog.count(), 0);

    // A new ticket: the form keeps everything typed and says so in French; once back, it is sent.
    await goTo(page, "Tickets");
    await page.getByRole("button", { name: /Nouveau ticket/ }).click();
    await page.getByRole("combobox").selectOption("BUG");
    await page.getByLabel("Titre").fill("Voiture bloquée");
    const message = page.getByPlaceholder("Décrivez votre problème en détail…");
    await message.fill("Ma voiture reste coincée au garage central depuis la mise à jour.");
    await setDown(journey, true);
    await page.getByRole("button", { name: "Envoyer le ticket" }).click();
    await page.getByText("Erreur lors de la création.").waitFor();
    await assertNoTransportText(page);
    assert.equal(await page.getByLabel("Titre").inputValue(), "Voiture bloquée");
    assert.equal(
      await message.inputValue(),
      "Ma voiture reste coincée au garage central depuis la mise à jour.",
    );
    await journey.screen("outage-ticket-create");
    await setDown(journey, false);
    await page.getByRole("button", { name: "Envoyer le ticket" }).click();
    await page.getByRole("heading", { name: "Mes tickets" }).waitFor();

    // Play: a join without an answer shows the join's text; a queue that loses the API picks up
    // again once it is back, and the admission starts the game.
    await goTo(page, "Accueil");
    const play = page.getByTestId("play-button");
    await playReady(page);
    await setDown(journey, true);
    await play.click();
    await toastSaying(page, "Impossible de rejoindre la file de connexion.");
    await assertNoTransportText(page);
    assert.equal(await page.getByTestId("queue-panel").count(), 0);
    await setDown(journey, false);
    await playReady(page);
    await play.click();
    await page.getByTestId("queue-panel").waitFor();
    await setDown(journey, true);
    await journey.screen("outage-play-queue");
    await assertNoTransportText(page);
    await setDown(journey, false);
    await journey.api.control("/queue/admit", { user: MEMBER.email }).catch(() => {
      // The stand-in's own queue may have let her in meanwhile.
    });
    await page.waitForFunction(
      () =>
        (window as unknown as { __tarnwickStandIn: { calls(): HostCall[] } }).__tarnwickStandIn
          .calls()
          .some((call) => call.cmd === "launch_nanos_world"),
      undefined,
      { timeout: 30000 },
    );
    await assertNoTransportText(page);
    await signOut(page);
  });

  it("signing out while queued closes the queue stream, and nothing carries the old token afterwards", async () => {
    const { page } = journey;
    // The fixtures' waiting players again, so she gets a place rather than an admission at once.
    await journey.api.control("/reset", {});
    await journey.open();
    await journey.signIn(STAFF);
    const play = page.getByTestId("play-button");
    await playReady(page);
    await play.click();
    await page.getByTestId("queue-panel").waitFor();
    const queueStreamOpen = async () =>
      (
        await journey.api.control<{ streams: Array<{ userId: string; topics: string[] }> }>(
          "/streams",
        )
      ).streams.some((stream) => stream.userId === STAFF.id && stream.topics.includes(QUEUE_TOPIC));
    await waitUntil("the queue stream", queueStreamOpen);
    const seen = await journey.api.control<{ last: number; requests: SeenRequest[] }>("/requests");
    const oldToken = seen.requests.findLast(
      (request) => request.path === "/api/queue/stream",
    )?.token;
    assert.ok(oldToken, "the queue stream carried no token");
    const launchesBefore = await launches(page);

    await signOut(page);
    const mark = (await journey.api.control<{ last: number }>("/requests")).last;
    await waitUntil("the queue stream's end", async () => !(await queueStreamOpen()));

    // Another session's two Heartbeats span every timer of the old one (Heartbeat 5 s, polling 2 s).
    await journey.signIn(MEMBER);
    await waitUntil("two Heartbeats of the next session", async () => {
      const { requests } = await journey.api.control<{ requests: SeenRequest[] }>(
        `/requests?after=${mark}`,
      );
      return (
        requests.filter(
          (request) => request.path === "/api/auth/heartbeat" && request.token !== oldToken,
        ).length >= 2
      );
    });
    const { requests } = await journey.api.control<{ requests: SeenRequest[] }>(
      `/requests?after=${mark}`,
    );
    assert.deepEqual(
      requests
        .filter((request) => request.token === oldToken)
        .map((request) => `${request.method} ${request.path}`),
      [],
    );
    assert.equal(await launches(page), launchesBefore, "no game may start for the ended session");
  });
});
