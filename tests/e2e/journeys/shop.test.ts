import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import type { Page } from "playwright-core";
import { startJourney, type Journey } from "../harness";

const MEMBER = { email: "aline@tarnwick.test", password: "aline-dev-2026" };
const FRIEND = "Brennan";

/** The sidebar balance as a number ("1 500" → 1500). */
async function balance(page: Page): Promise<number> {
  const text = (await page.getByTestId("balance").textContent()) ?? "";
  return Number(text.replace(/\D/g, ""));
}

describe("shop journey", { timeout: 300000 }, () => {
  let journey: Journey;
  before(async () => {
    journey = await startJourney();
  });
  after(async () => {
    await journey?.close();
  });

  it("buys a pack for oneself and one as a gift, pays, and the balance grows", async () => {
    const { page } = journey;
    await journey.open();
    await journey.signIn(MEMBER);
    await page.getByTestId("sidebar").getByRole("button", { name: "Boutique" }).click();
    await page.getByRole("heading", { name: "Quillets et cadeaux" }).waitFor();
    await page.waitForFunction(() => /\d/.test(document.querySelector("[data-testid=balance]")?.textContent ?? ""));
    const before = await balance(page);
    const cartButton = page.getByRole("button", { name: /^Panier/ });
    const linesAtStart = Number(((await cartButton.textContent()) ?? "").replace(/\D/g, ""));

    const firstPack = page.locator("article[data-product]").first();
    const packName = (await firstPack.getAttribute("data-product")) ?? "";
    await firstPack.getByRole("button", { name: "Ajouter" }).click();
    await page.getByRole("dialog").getByRole("button", { name: "Ajouter au panier" }).click();
    const panel = page.getByRole("region", { name: "Panier" });
    await panel.waitFor();
    await journey.screen("shop-cart-one-line");

    await firstPack.getByRole("button", { name: "Offrir" }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByPlaceholder("SteamID ou pseudo du joueur").fill(FRIEND);
    await dialog.getByText(`Trouvé : ${FRIEND}`).waitFor();
    await journey.screen("shop-gift-dialog");
    await dialog.getByRole("button", { name: "Ajouter au panier" }).click();
    await panel.getByText(`Pour ${FRIEND}`).waitFor();
    assert.equal(Number(((await cartButton.textContent()) ?? "").replace(/\D/g, "")), linesAtStart + 2);

    await panel.getByRole("button", { name: "Payer" }).click();
    await page.getByText("En attente de confirmation.").waitFor();
    const urls = await page.evaluate(() => window.__tarnwickStandIn!.openedUrls());
    const paymentUrl = urls[urls.length - 1]!;
    assert.match(paymentUrl, /\/checkout\/cs_test_/);
    await journey.screen("shop-waiting");

    // The system browser's part: the hosted payment page.
    const browser = await journey.context.newPage();
    await browser.goto(paymentUrl);
    await browser.getByRole("button", { name: /^Payer/ }).click();
    await browser.locator("#deep-link").waitFor();
    await browser.close();
    await page.bringToFront();

    // The confirmation check sees the paid order without any deep link.
    await page.getByText("Paiement réussi").waitFor({ timeout: 45000 });
    await journey.screen("shop-paid");
    await page.getByRole("button", { name: "Retour à la boutique" }).click();
    await page.waitForFunction((start) => Number((document.querySelector("[data-testid=balance]")?.textContent ?? "").replace(/\D/g, "")) > start, before, { timeout: 30000 });
    assert.ok(packName.length > 0);
  });

  it("redeems a gift card typed in lower case and the balance moves at once", async () => {
    const { page } = journey;
    await page.getByRole("tab", { name: "Cartes cadeaux" }).click();
    const start = await balance(page);
    const field = page.getByPlaceholder("ABCD-EFGH-IJKL");
    await field.fill("trnw-a1ce-500q");
    assert.equal(await field.inputValue(), "TRNW-A1CE-500Q");
    const overviewReads: string[] = [];
    page.on("request", (request) => {
      if (new URL(request.url()).pathname === "/api/shop/me") overviewReads.push(request.url());
    });
    await page.getByRole("button", { name: "Activer" }).click();
    await page.waitForFunction((was) => Number((document.querySelector("[data-testid=balance]")?.textContent ?? "").replace(/\D/g, "")) === was + 500, start);
    await journey.screen("shop-redeemed");
    assert.equal(await field.inputValue(), "");
  });
});
