import { describe, expect, it } from "vitest";
import type { ShopCatalog, ShopOverview, ShopProduct } from "@/core/api/records";
import { cartLineCount, cartQuantity, decreaseLine, increaseLine, stepQuantity } from "./cart";
import { checkoutResultFromQuery, isOrderConfirmed } from "./checkout";
import { COIN_SCALE, coinPile } from "./coin_pile";
import {
  addToCartBody,
  giftCardVariant,
  playerSearchPath,
  shouldSearchRecipient,
  usesCompactGiftLayout,
} from "./gift";
import { canRedeem, normaliseGiftCode } from "./gift_card";
import { orderStatusLook } from "./order_status";
import { GIFT_CARD_PALETTE, PALETTES, paletteFor } from "./palette";
import { badgeText, durationText, fastPassTitle, productTier } from "./product_text";

const product = (over: Partial<ShopProduct>): ShopProduct =>
  ({
    id: "p1",
    type: "CREDIT_PACK",
    name: "Pack",
    creditAmount: 500,
    priceCents: 499,
    ...over,
  }) as ShopProduct;

describe("coin pile", () => {
  it("tier 1 on a card: four coins placed by the geometry rule", () => {
    const coins = coinPile(1, COIN_SCALE.card);
    expect(coins).toHaveLength(4);
    const unscaled = coins.map((c) => ({
      diameter: Math.round(c.diameter / COIN_SCALE.card),
      left: Math.round(c.left / COIN_SCALE.card),
      top: Math.round(c.top / COIN_SCALE.card),
      rotation: c.rotation,
    }));
    expect(unscaled).toEqual([
      { diameter: 70, left: 10, top: 28, rotation: -22 },
      { diameter: 82, left: 34, top: 45, rotation: -12 },
      { diameter: 58, left: 58, top: 62, rotation: -2 },
      { diameter: 70, left: 82, top: 35, rotation: 8 },
    ]);
  });

  it.each([
    [0, 3],
    [3, 6],
    [4, 3],
    [7, 6],
  ])("tier %i has %i coins", (tier, count) => {
    expect(coinPile(tier, 1)).toHaveLength(count);
  });

  it("the sixth coin's left edge wraps back to the first's, inside the box", () => {
    expect(coinPile(3, 1).map((coin) => coin.left)).toEqual([10, 34, 58, 82, 106, 10]);
  });
});

describe("palette", () => {
  it.each([
    [
      "named accent wins over the gift-card type",
      product({ type: "GIFT_CARD", metadata: { accent: "violet" } }),
      0,
      PALETTES.violet,
    ],
    ["gift cards take their own palette", product({ type: "GIFT_CARD" }), 2, GIFT_CARD_PALETTE],
    [
      "unknown accent rotates by index",
      product({ metadata: { accent: "pink" as never } }),
      5,
      PALETTES.orange,
    ],
    ["index 3 is blue", product({}), 3, PALETTES.blue],
  ])("%s", (_label, p, index, expected) => {
    expect(paletteFor(p, index)).toEqual(expected);
  });
});

describe("product texts", () => {
  it.each([
    [{ tier: 2 }, 7, 2],
    [{ tier: "4" }, 7, 4],
    [{ tier: "gold" }, 7, 7],
    [{ tier: "" }, 1, 1],
    [undefined, 0, 0],
  ])("tier of %j at position %i is %i", (metadata, position, expected) => {
    expect(productTier(product({ metadata: metadata as ShopProduct["metadata"] }), position)).toBe(
      expected,
    );
  });

  it.each([
    ["Fast Pass Semaine", "SEMAINE"],
    ["fast pass   Mois", "MOIS"],
    ["Fast Pass", ""],
    ["VIP Fast Pass", "VIP FAST PASS"],
  ])("Fast Pass title of %s", (name, title) => {
    expect(fastPassTitle(name)).toBe(title);
  });

  it("duration and badge texts", () => {
    expect(durationText(product({ metadata: { durationLabel: "7 jours", duration: "x" } }))).toBe(
      "7 jours",
    );
    expect(
      durationText(product({ duration: "30 jours", metadata: { durationShort: "30j" } })),
    ).toBe("30 jours");
    expect(durationText(product({}))).toBe("");
    expect(badgeText(product({ metadata: { badge: "  -20 %  " } }))).toBe("-20 %");
    expect(badgeText(product({ metadata: { badge: 5 as unknown as string } }))).toBe("");
  });
});

describe("cart", () => {
  const cart = {
    items: [
      { id: "l1", quantity: 3, product: product({}) },
      { id: "l2", quantity: 3, product: product({ id: "p2" }) },
    ],
    totalCents: 2994,
    currency: "eur",
  };

  it("two lines of three: 2 on the button, 6 in the panel", () => {
    expect(cartLineCount(cart)).toBe(2);
    expect(cartQuantity(cart)).toBe(6);
    expect(cartLineCount(undefined)).toBe(0);
  });

  it("minus on one deletes, plus has no client bound, the stepper stays in 1..25", () => {
    expect(decreaseLine({ quantity: 1 })).toEqual({ kind: "delete" });
    expect(decreaseLine({ quantity: 4 })).toEqual({ kind: "patch", quantity: 3 });
    expect(increaseLine({ quantity: 99 })).toEqual({ kind: "patch", quantity: 100 });
    expect(stepQuantity(1, -1)).toBe(1);
    expect(stepQuantity(25, 1)).toBe(25);
    expect(stepQuantity(5, 1)).toBe(6);
  });

  it.each([
    ["FULFILLED", "boutique:status.order.fulfilled", "#22c55e"],
    ["PENDING_PAYMENT", "boutique:status.order.pending", "#f59e0b"],
    ["DISPUTED", null, "#9ca3af"],
  ])("order status %s", (status, labelKey, color) => {
    expect(orderStatusLook(status)).toEqual({ labelKey, color });
  });
});

describe("gifting", () => {
  const pack = product({ id: "pack500", creditAmount: 500 });
  const catalog = {
    creditPacks: [pack],
    giftCards: [
      product({ id: "gc1000", type: "GIFT_CARD", creditAmount: 1000 }),
      product({ id: "gc500", type: "GIFT_CARD", creditAmount: 500 }),
    ],
    fastPasses: [],
  } as ShopCatalog;

  it("the gift-card variant matches the amount; none means SteamID mode only", () => {
    expect(giftCardVariant(pack, catalog)?.id).toBe("gc500");
    expect(giftCardVariant(product({ creditAmount: 1200 }), catalog)).toBeUndefined();
  });

  it("gift-card mode sends the variant without recipient fields", () => {
    const body = addToCartBody({
      product: pack,
      mode: "gift_card",
      quantity: 2,
      recipient: { id: "u9", username: "Zed" },
      recipientSearch: "Zed",
      catalog,
    });
    expect(body).toEqual({ productId: "gc500", quantity: 2 });
  });

  it("gift mode needs a recipient and falls back to the trimmed search text for the name", () => {
    expect(
      addToCartBody({
        product: pack,
        mode: "gift",
        quantity: 1,
        recipient: null,
        recipientSearch: "ab",
        catalog,
      }),
    ).toBeNull();
    expect(
      addToCartBody({
        product: pack,
        mode: "gift",
        quantity: 1,
        recipient: { id: "u2", username: "" },
        recipientSearch: " Alma ",
        catalog,
      }),
    ).toEqual({
      productId: "pack500",
      quantity: 1,
      recipientUserId: "u2",
      recipientName: "Alma",
    });
    expect(
      addToCartBody({
        product: pack,
        mode: "self",
        quantity: 3,
        recipient: { id: "u2", username: "x" },
        recipientSearch: "x",
        catalog,
      }),
    ).toEqual({
      productId: "pack500",
      quantity: 3,
    });
  });

  it("only credit packs take the compact gift layout", () => {
    expect(usesCompactGiftLayout(pack, "gift")).toBe(true);
    expect(usesCompactGiftLayout(product({ type: "FAST_PASS" }), "gift")).toBe(false);
    expect(usesCompactGiftLayout(pack, "self")).toBe(false);
  });

  it.each([
    ["a", false],
    ["ab", true],
    ["a   ", false],
    [" ab", true],
  ])("search for %j: %s", (text, expected) => {
    expect(shouldSearchRecipient(text)).toBe(expected);
  });

  it("the search text is sent as typed, spaces kept", () => {
    expect(playerSearchPath(" ab")).toBe("/shop/players/search?q=%20ab");
  });

  it("gift codes are upper-cased and sent untrimmed", () => {
    expect(normaliseGiftCode("abcd-efgh ")).toBe("ABCD-EFGH ");
    expect(canRedeem("   ", false)).toBe(false);
    expect(canRedeem("X", true)).toBe(false);
  });
});

describe("checkout", () => {
  const overview = (status: string) =>
    ({
      creditBalance: 0,
      orders: [{ id: "o1", status, createdAt: "", items: [], totalCents: 0, currency: "eur" }],
    }) as ShopOverview;

  it.each([
    ["PAID", true],
    ["FULFILLED", true],
    ["REFUNDED", false],
    ["PENDING_PAYMENT", false],
  ])("order %s ends the wait: %s", (status, expected) => {
    expect(isOrderConfirmed(overview(status), "o1")).toBe(expected);
  });

  it("an unknown order keeps waiting", () => {
    expect(isOrderConfirmed(overview("PAID"), "other")).toBe(false);
  });

  it.each([
    ["?checkout=success&session_id=cs_1", "success"],
    ["?checkout=cancel", "cancel"],
    ["?checkout=maybe", null],
    ["", null],
  ])("query %s", (search, expected) => {
    expect(checkoutResultFromQuery(search)).toBe(expected);
  });
});
