import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { describe, it } from "node:test";
import { fileURLToPath } from "node:url";
import type { Page } from "playwright-core";
import { settled, suiteJourney } from "../harness/index.ts";

const MEMBER = { email: "aline@tarnwick.test", password: "aline-dev-2026" };
const uploads = path.resolve(
  path.dirname(fileURLToPath(import.meta.url)),
  "../../../devapi/fixtures/uploads",
);

/** The conversation shows its last message: its end marker (its last child) is in view. */
async function conversationAtEnd(page: Page) {
  const shortBy = () =>
    page.evaluate(() => {
      const box = document.querySelector<HTMLElement>("[data-testid=conversation]");
      const marker = box?.lastElementChild;
      return box && marker
        ? marker.getBoundingClientRect().bottom - box.getBoundingClientRect().bottom
        : null;
    });
  try {
    await page.waitForFunction(
      () => {
        const box = document.querySelector<HTMLElement>("[data-testid=conversation]");
        const marker = box?.lastElementChild;
        return (
          !!box &&
          !!marker &&
          marker.getBoundingClientRect().bottom <= box.getBoundingClientRect().bottom + 1
        );
      },
      undefined,
      { timeout: 10000 },
    );
  } catch {
    throw new Error(`The conversation stopped ${await shortBy()} px short of its end`);
  }
}

describe("tickets journey", { timeout: 300000 }, () => {
  const journey = suiteJourney();

  it("opens a ticket with two pictures, follows the staff's reply live, and sees it closed", async () => {
    const { page } = journey;
    await journey.open();
    await journey.signIn(MEMBER);
    await page.getByTestId("sidebar").getByRole("button", { name: "Tickets" }).click();
    await page.getByRole("heading", { name: "Support" }).waitFor();
    await journey.screen("tickets-home");

    await page.getByRole("button", { name: /Nouveau ticket/ }).click();
    // The category select is drawn in the fields' own look, and its focus shows (compared as drawn, ring included).
    const category = page.getByRole("combobox");
    const spot = (await category.boundingBox())!;
    const drawn = () =>
      page.screenshot({
        clip: { x: spot.x - 6, y: spot.y - 6, width: spot.width + 12, height: spot.height + 12 },
      });
    const resting = await drawn();
    await page.getByLabel("Titre").focus();
    await page.keyboard.press("Shift+Tab");
    assert.equal(await category.evaluate((select) => select === document.activeElement), true);
    await settled(page);
    assert.equal(
      (await drawn()).equals(resting),
      false,
      "the focused category select is drawn as at rest",
    );
    await category.selectOption("BUG");
    await page.getByLabel("Titre").fill("Voiture bloquée dans le garage");
    await page
      .getByPlaceholder("Décrivez votre problème en détail…")
      .fill("Ma voiture reste coincée au garage central depuis la mise à jour.");
    // A long file name gives way in its chip; the picture glyph keeps its size.
    const longName = `${"capture-du-garage-central-apres-la-mise-a-jour-".repeat(3)}.png`;
    await page.getByTestId("ticket-file-input").setInputFiles([
      {
        name: longName,
        mimeType: "image/png",
        buffer: await readFile(path.join(uploads, "capture-voiture.png")),
      },
    ]);
    const glyph = await page
      .getByText(longName, { exact: true })
      .evaluate((name) => name.parentElement!.querySelector("svg")!.getBoundingClientRect().width);
    assert.equal(glyph, 14, "the chip's picture glyph was squashed by its long name");
    await page.getByRole("button", { name: `Fermer ${longName}` }).click();
    await page
      .getByTestId("ticket-file-input")
      .setInputFiles([
        path.join(uploads, "capture-voiture.png"),
        path.join(uploads, "reponse-staff.png"),
      ]);
    await page.getByText("2/5 · images 10 Mo, vidéos 100 Mo").waitFor();
    await journey.screen("tickets-create");
    const created = page.waitForResponse(
      (response) =>
        response.request().method() === "POST" &&
        new URL(response.url()).pathname === "/api/tickets",
    );
    await page.getByRole("button", { name: "Envoyer le ticket" }).click();
    const ticketId = ((await (await created).json()) as { id: string }).id;
    assert.ok(ticketId, "the stand-in gave the new ticket no id");

    await page.getByRole("heading", { name: "Mes tickets" }).waitFor();
    const row = page.getByRole("button", { name: new RegExp(ticketId.slice(-6).toUpperCase()) });
    await row.waitFor();
    await journey.screen("tickets-list");
    await row.click();
    await page.getByRole("button", { name: "Pièce jointe 2" }).waitFor();
    await page.waitForFunction(() => document.querySelectorAll("img[src^='blob:']").length === 2);

    const box = page.getByPlaceholder(/Votre message/);
    await box.fill("Je peux fournir une vidéo si besoin.");
    await box.press("Enter");
    await page.getByText("Je peux fournir une vidéo si besoin.").waitFor();

    // The staff answers from the stand-in's control surface: it comes over the ticket stream.
    const reloads: string[] = [];
    page.on("framenavigated", (frame) => frame === page.mainFrame() && reloads.push(frame.url()));
    await journey.api.control(`/tickets/${ticketId}/reply`, {
      content: "Bien reçu, on regarde ça tout de suite.",
      files: ["reponse-staff.png"],
    });
    await page.getByText("Bien reçu, on regarde ça tout de suite.").waitFor({ timeout: 15000 });
    await page.waitForFunction(() =>
      Array.from(document.querySelectorAll("img")).every((img) => img.complete),
    );
    await conversationAtEnd(page);
    await journey.screen("tickets-staff-reply");

    await journey.api.control(`/tickets/${ticketId}/status`, { status: "CLOSED" });
    await page
      .getByText("Ce ticket est fermé — aucun nouveau message possible")
      .waitFor({ timeout: 15000 });
    assert.equal(await box.count(), 0, "the composer should be gone from a closed ticket");
    assert.deepEqual(reloads, [], "the reply and the closing must arrive without a reload");
    await journey.screen("tickets-closed");

    // Opened again, the conversation with its pictures starts at its end, also once they have loaded and grown it.
    await page.getByRole("button", { name: "Retour" }).click();
    await row.click();
    await page.getByText("Ce ticket est fermé — aucun nouveau message possible").waitFor();
    await page.waitForFunction(() => {
      const pictures = Array.from(
        document.querySelectorAll<HTMLImageElement>("[data-testid=conversation] img"),
      );
      return (
        pictures.length === 3 &&
        pictures.every((img) => img.src.startsWith("blob:") && img.complete)
      );
    });
    await conversationAtEnd(page);
    await journey.screen("tickets-reopened-with-pictures");

    // A picture that cannot be fetched keeps its frame, and its caption sits under it like the others'.
    await page.getByRole("button", { name: "Retour" }).click();
    await page.route("**/api/tickets/files/**", (route) => route.abort(), { times: 1 });
    await row.click();
    await page.getByText("Image indisponible").waitFor();
    await page.waitForFunction(
      () => document.querySelectorAll("[data-testid=conversation] img[src^='blob:']").length === 2,
    );
    const captions = await page.evaluate(() =>
      Array.from(
        document.querySelectorAll<HTMLElement>(
          "[data-testid=conversation] article:first-of-type button",
        ),
      ).map((button) => {
        const picture = button.firstElementChild!.getBoundingClientRect();
        const caption = button.lastElementChild!.getBoundingClientRect();
        return {
          text: button.lastElementChild!.textContent,
          top: Math.round(caption.top),
          gap: Math.round(caption.top - picture.bottom),
        };
      }),
    );
    assert.equal(captions.length, 2, JSON.stringify(captions));
    assert.equal(
      captions[0]!.top,
      captions[1]!.top,
      `captions not in line: ${JSON.stringify(captions)}`,
    );
    assert.ok(
      captions.every((caption) => caption.gap >= 0 && caption.gap <= 8),
      `captions apart from their pictures: ${JSON.stringify(captions)}`,
    );
    await journey.screen("tickets-picture-unavailable");
  });
});
