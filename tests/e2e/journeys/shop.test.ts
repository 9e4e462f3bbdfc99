import assert from "node:assert/strict";
import { describe, it } from "node:test";
import type { Page } from "playwright-core";
import { settled, suiteJourney } from "../harness/index.ts";

const MEMBER = { email: "aline@tarnwick.test", password: "aline-dev-2026" };
const FRIEND = "Brennan";

/** The sidebar balance as a number ("1 500" → 1500). */
async function balance(page: Page): Promise<number> {
  const text = (await page.getByTestId("balance").textContent()) ?? "";
  return Number(text.replace(/\D/g, ""));
}

describe("shop journey", { timeout: 300000 }, () => {
  const journey = suiteJourney();

  it("buys a pack for oneself and one as a gift, pays, and the balance grows", async () => {
    const { page } = journey;
    await journey.open();
    await journey.signIn(MEMBER);
    await page.getByTestId("sidebar").getByRole("button", { name: "Boutique" }).click();
    await page.getByRole("heading", { name: "Quillets et cadeaux" }).waitFor();
    await page.waitForFunction(() =>
      /\d/.test(document.querySelector("[data-testid=balance]")?.textContent ?? ""),
    );
    const before = await balance(page);
    const cartButton = page.getByRole("button", { name: /^Panier/ });
    const linesAtStart = Number(((await cartButton.textContent()) ?? "").replace(/\D/g, ""));

    const firstPack = page.locator("article[data-product]").first();
    const packName = (await firstPack.getAttribute("data-product")) ?? "";
    // The card's tooltip is the page's own: shown under the pointer, gone once the dialog covers the card.
    const add = firstPack.getByRole("button", { name: "Ajouter" });
    assert.equal(
      await add.getAttribute("title"),
      null,
      "a system tooltip would stay over the dialog",
    );
    const tooltipShown = () =>
      add.evaluate((button) => getComputedStyle(button, "::after").opacity);
    // The page has come to rest, so the pointer lands on the button and stays on it.
    await settled(page);
    await add.hover();
    await page.waitForFunction(
      (button) => getComputedStyle(button!, "::after").opacity === "1",
      await add.elementHandle(),
    );
    await add.click();
    await page.getByRole("dialog").waitFor();
    await page.waitForFunction(
      (button) => getComputedStyle(button!, "::after").opacity === "0",
      await add.elementHandle(),
    );
    assert.equal(await tooltipShown(), "0");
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
    assert.equal(
      Number(((await cartButton.textContent()) ?? "").replace(/\D/g, "")),
      linesAtStart + 2,
    );

    // And one as a gift card, to hand on later.
    await firstPack.getByRole("button", { name: "Offrir" }).click();
    await dialog.getByRole("button", { name: "Carte cadeau" }).click();
    await dialog.getByRole("button", { name: "Ajouter au panier" }).click();
    await dialog.waitFor({ state: "detached" });
    const cartHandle = await cartButton.elementHandle();
    await page.waitForFunction(
      ([button, lines]) =>
        Number((button as HTMLElement).textContent!.replace(/\D/g, "")) === lines,
      [cartHandle, linesAtStart + 3] as const,
    );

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
    // The outcome replaced the waiting dialog: the first Tab shows where the keyboard is, inside it.
    await page.keyboard.press("Tab");
    assert.equal(
      await page.evaluate(
        () =>
          !!document.activeElement?.closest("[role=dialog]") &&
          document.activeElement!.matches(":focus-visible"),
      ),
      true,
      "the first Tab after the payment's outcome shows no focus in its dialog",
    );
    await journey.screen("shop-paid");
    await page.getByRole("button", { name: "Retour à la boutique" }).click();
    // The control that opened the waiting dialog is gone with the cart panel: the focus goes to the page, not its body.
    await page.getByRole("dialog").waitFor({ state: "detached" });
    assert.equal(
      await page.evaluate(() => document.activeElement === document.body),
      false,
      "the focus went to the page body",
    );
    await page.waitForFunction(
      (start) =>
        Number(
          (document.querySelector("[data-testid=balance]")?.textContent ?? "").replace(/\D/g, ""),
        ) > start,
      before,
      { timeout: 30000 },
    );
    assert.ok(packName.length > 0);
  });

  it("keeps the keyboard in the product dialog when adding fails", async () => {
    const { page } = journey;
    await page.getByRole("tab", { name: "Quillets" }).click();
    // The stand-in refuses the next add once.
    await page.route("**/api/shop/cart/items", (route) =>
      route.request().method() === "POST"
        ? route.fulfill({
            status: 500,
            headers: { "access-control-allow-origin": journey.uiOrigin },
            json: { message: "Panier indisponible" },
          })
        : route.fallback(),
    );
    const firstPack = page.locator("article[data-product]").first();
    await firstPack.getByRole("button", { name: "Ajouter" }).focus();
    await page.keyboard.press("Enter");
    const dialog = page.getByRole("dialog");
    const addToCart = dialog.getByRole("button", { name: "Ajouter au panier" });
    await addToCart.focus();
    await page.keyboard.press("Enter");
    await page.locator("[data-testid=toast][data-type=error]").first().waitFor();
    await page.unroute("**/api/shop/cart/items");
    await addToCart.waitFor();
    await page.waitForFunction(
      () => !document.querySelector<HTMLButtonElement>("[role=dialog] button[aria-busy]"),
    );
    const inDialog = () => page.evaluate(() => !!document.activeElement?.closest("[role=dialog]"));
    assert.equal(await inDialog(), true, "the focus fell out of the dialog after the failed add");
    for (const key of ["Tab", "Tab", "Shift+Tab"]) {
      await page.keyboard.press(key);
      assert.equal(await inDialog(), true, `${key} left the dialog`);
    }
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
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
    await page.waitForFunction(
      (was) =>
        Number(
          (document.querySelector("[data-testid=balance]")?.textContent ?? "").replace(/\D/g, ""),
        ) ===
        was + 500,
      start,
    );
    await journey.screen("shop-redeemed");

    // The gift card bought above, with its status badge only as wide as its word.
    const owned = page.getByTitle("Cliquez pour copier le code").first();
    await owned.waitFor();
    const badge = owned.getByText("Active", { exact: true });
    const [badgeWidth, wordWidth] = await badge.evaluate((pill) => {
      const word = document.createRange();
      word.selectNodeContents(pill);
      return [pill.getBoundingClientRect().width, word.getBoundingClientRect().width];
    });
    assert.ok(
      badgeWidth <= wordWidth + 24,
      `the status badge stretches: ${badgeWidth} px around a ${wordWidth} px word`,
    );
    assert.equal(await field.inputValue(), "");
  });
});
