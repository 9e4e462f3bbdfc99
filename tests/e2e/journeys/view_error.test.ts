import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { suiteJourney } from "../harness/index.ts";

// A whitelisted member from the stand-in's fixtures; her project publishes patch notes.
const MEMBER = { email: "aline@tarnwick.test", password: "aline-dev-2026" };

describe("view error journey", { timeout: 180000 }, () => {
  const journey = suiteJourney();

  it("a view that throws leaves the frame, its close button and the sidebar; Réessayer draws it again", async () => {
    const { page } = journey;
    const logged: string[] = [];
    page.on("console", (message) => {
      if (message.type() === "error") logged.push(message.text());
    });
    await journey.open();
    // An answer the patch notes cannot draw, a body that is a record instead of a text, from the
    // first read on: the hub, which shows only the title, reads it too and must stay up.
    await page.route("**/api/patchnotes?*", (route) =>
      route.fulfill({
        json: [
          {
            id: "pn_broken",
            version: "9.9.9",
            title: "Titre",
            content: { fr: "x" },
            pinned: false,
            createdAt: "2026-03-05T10:00:00Z",
          },
        ],
      }),
    );
    await journey.signIn(MEMBER);

    await page.getByTestId("sidebar").getByRole("button", { name: "Patch Notes" }).click();
    const failure = page.getByTestId("view-error");
    await failure.getByText("Cette page n'a pas pu s'afficher").waitFor();
    assert.ok(await page.getByTestId("app-frame").isVisible());
    assert.ok(
      await page
        .getByTestId("title-bar-buttons")
        .getByRole("button", { name: "Fermer" })
        .isVisible(),
    );
    assert.ok(await page.getByTestId("sidebar").isVisible());
    assert.ok(
      logged.some((line) => line.includes("The view /patchnotes failed")),
      logged.join("\n"),
    );
    await journey.screen("view-error");

    // The stand-in answers as usual again: Réessayer brings the view back, in the same frame.
    await page.unroute("**/api/patchnotes?*");
    await failure.getByRole("button", { name: "Réessayer" }).click();
    await page.getByTestId("patchnotes-page").getByTestId("patchnote-card").first().waitFor();
    assert.equal(await failure.count(), 0);
    await journey.screen("view-error-retried");
  });
});
