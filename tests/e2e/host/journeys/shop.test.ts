import { after, before, describe, it } from "node:test";
import { hasText, press, shot, signIn, until } from "../harness/page.ts";
import { ALINE, startWorld, type World } from "../harness/world.ts";

// The shop and one of its dialogs in the real launcher window, in the rendering mode the host
// chose (make demo takes both).
const packsShown = `${hasText("h1, h2", "Quillets et cadeaux")} && !!document.querySelector("article[data-product]") &&
  /\\d/.test(document.querySelector("[data-testid=balance]")?.textContent ?? "")`;

describe("the shop in the real launcher window", { timeout: 300000 }, () => {
  let world: World;
  before(async () => {
    world = await startWorld();
  });
  after(async () => world?.close());

  it("shows the packs and the balance; a pack's dialog holds the focus and closes on Escape", async () => {
    const browser = await world.launch();
    await signIn(browser, ALINE);
    await press(browser, "Boutique");
    await until(browser, "the packs and the balance", packsShown);
    await shot(browser, "shop", "the shop: packs, the balance and the cart button");

    await (await browser.$(`(//article[@data-product]//button[@aria-label="Ajouter"])[1]`)).click();
    await until(
      browser,
      "the pack's dialog holding the focus",
      `(() => { const d = document.querySelector("[role=dialog]");
        return !!d && d.contains(document.activeElement) && ${hasText("[role=dialog] button", "Ajouter au panier")}; })()`,
    );
    await shot(browser, "shop-product-dialog", "a pack's dialog over the shop");

    await browser.keys("Escape");
    await until(browser, "the dialog closed", `!document.querySelector("[role=dialog]")`);
    await until(browser, "the shop still shown", packsShown);
  });
});
