import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import type {
  CheckoutSession,
  QueueRecord,
  ShopCart,
  ShopCatalog,
  ShopOverview,
} from "../../ui/core/api/records.ts";
import { openEvents, suiteServer } from "./testing.ts";

const t = suiteServer();
let token: string;
beforeEach(async () => {
  token = await t.signIn("aline@tarnwick.test", "aline-dev-2026");
  await t.api("DELETE", "/shop/cart", { token });
});

function deepLinkOf(html: string): string {
  const match = /data-deep-link="([^"]+)"/.exec(html);
  assert.ok(match, "the page carries a deep link");
  return (match[1] as string).replace(/&amp;/g, "&");
}

/** What the browser does on the hosted payment page: open it, then press one of its buttons. */
async function pressOnPaymentPage(
  url: string,
  button: "pay" | "cancel",
): Promise<{ status: number; link: string }> {
  const pageReply = await fetch(url);
  assert.equal(pageReply.status, 200);
  const html = await pageReply.text();
  const action = new RegExp(`action="([^"]+/${button})"`).exec(html)?.[1];
  assert.ok(action, `the page has a ${button} button`);
  const res = await fetch(new URL(action as string, url), {
    method: "POST",
    headers: { "content-type": "application/x-www-form-urlencoded" },
    body: "",
  });
  return { status: res.status, link: deepLinkOf(await res.text()) };
}

describe("shop", () => {
  test("the catalogue pairs every credit pack with a gift card of the same amount", async () => {
    const catalog = await t.api<ShopCatalog>("GET", "/shop/catalog", { token });
    const packs = catalog.body.creditPacks ?? [];
    const cards = catalog.body.giftCards ?? [];
    assert.ok(packs.length >= 3 && (catalog.body.fastPasses ?? []).length >= 2);
    for (const pack of packs)
      assert.ok(
        cards.some((card) => card.creditAmount === pack.creditAmount),
        pack.name,
      );
    for (const pass of catalog.body.fastPasses ?? []) assert.match(pass.name, /^fast pass/i);
  });

  test("the server prices the cart and checks every line change", async () => {
    const add = (body: object) => t.api<ShopCart>("POST", "/shop/cart/items", { token, body });
    await add({ productId: "prd_pack_500", quantity: 2 });
    await add({ productId: "prd_fastpass_7", quantity: 1 });
    let cart = (await add({ productId: "prd_pack_500", quantity: 1 })).body;
    assert.equal(cart.items?.length, 2, "the same product merges into one line");
    assert.equal(cart.totalCents, 3 * 499 + 299);
    assert.equal(cart.currency, "eur");
    const line = cart.items?.[0];
    assert.ok(line);
    cart = (
      await t.api<ShopCart>("PATCH", `/shop/cart/items/${line.id}`, {
        token,
        body: { quantity: 5 },
      })
    ).body;
    assert.equal(cart.totalCents, 5 * 499 + 299);

    const refusals: [string, string, object | undefined, number][] = [
      ["POST", "/shop/cart/items", { productId: "prd_inconnu", quantity: 1 }, 404],
      ["POST", "/shop/cart/items", { productId: "prd_pack_500", quantity: 0 }, 400],
      ["POST", "/shop/cart/items", { productId: "prd_pack_500", quantity: "2" }, 400],
      [
        "POST",
        "/shop/cart/items",
        { productId: "prd_pack_500", quantity: 1, recipientUserId: "usr_aline" },
        400,
      ],
      [
        "POST",
        "/shop/cart/items",
        { productId: "prd_pack_500", quantity: 1, recipientUserId: "usr_inconnu" },
        404,
      ],
      [
        "POST",
        "/shop/cart/items",
        { productId: "prd_gift_500", quantity: 1, recipientUserId: "usr_dorian" },
        400,
      ],
      ["PATCH", `/shop/cart/items/${line.id}`, { quantity: 100 }, 400],
      ["PATCH", "/shop/cart/items/cit_inconnu", { quantity: 1 }, 404],
      ["DELETE", "/shop/cart/items/cit_inconnu", undefined, 404],
    ];
    for (const [method, path, body, status] of refusals) {
      const reply = await t.api(method, path, { token, body });
      assert.equal(reply.status, status, `${method} ${path} ${JSON.stringify(body)}`);
      assert.ok(reply.body.message);
    }
    cart = (await t.api<ShopCart>("DELETE", `/shop/cart/items/${line.id}`, { token })).body;
    assert.equal(cart.totalCents, 299);
  });

  test("checkout to a paid order: payment page, deep link, credits and the live notification", async () => {
    const before = (await t.api<ShopOverview>("GET", "/shop/me", { token })).body;
    await t.api("POST", "/shop/cart/items", {
      token,
      body: { productId: "prd_pack_1200", quantity: 2 },
    });
    const events = await openEvents(`${t.base}/api/notifications/events`, token);
    const session = await t.api<CheckoutSession>("POST", "/shop/checkout/session", { token });
    assert.equal(session.status, 200);
    assert.ok(session.body.url?.startsWith(`${t.base}/checkout/`));
    const pending = (await t.api<ShopOverview>("GET", "/shop/me", { token })).body.orders?.find(
      (o) => o.id === session.body.orderId,
    );
    assert.equal(pending?.status, "PENDING_PAYMENT");
    assert.equal(pending?.totalCents, 2 * 999);

    const paid = await pressOnPaymentPage(session.body.url as string, "pay");
    assert.equal(paid.status, 200);
    const link = new URL(paid.link);
    assert.equal(`${link.protocol}//${link.host}${link.pathname}`, "tarnwick://boutique/success");
    assert.equal(link.searchParams.get("session_id"), session.body.url?.split("/").pop());

    const notification = await events.next(
      (e) => e.event === "notification" && e.data.type === "SHOP_CREDITS_PURCHASED",
    );
    assert.equal(typeof notification.data.title, "string");
    events.close();
    const after = (await t.api<ShopOverview>("GET", "/shop/me", { token })).body;
    const order = after.orders?.find((o) => o.id === session.body.orderId);
    assert.ok(order && ["PAID", "FULFILLED"].includes(order.status));
    assert.equal(after.creditBalance, before.creditBalance + 2400);
    assert.equal(after.cart?.items?.length ?? 0, 0, "the bought lines leave the cart");

    const donePage = await (await fetch(session.body.url as string)).text();
    assert.doesNotMatch(
      donePage,
      /action="[^"]+\/pay"/,
      "a paid session shows no payment buttons any more",
    );
    assert.equal(new URL(deepLinkOf(donePage)).pathname, "/success");
    const repost = await fetch(`${session.body.url}/pay`, { method: "POST" });
    assert.equal(repost.status, 200);
    assert.equal(
      (await t.api<ShopOverview>("GET", "/shop/me", { token })).body.creditBalance,
      after.creditBalance,
      "paying twice delivers once",
    );
  });

  test("cancelling on the payment page marks the order and leads back with the cancel link", async () => {
    await t.api("POST", "/shop/cart/items", {
      token,
      body: { productId: "prd_pack_500", quantity: 1 },
    });
    const session = await t.api<CheckoutSession>("POST", "/shop/checkout/session", { token });
    const cancelled = await pressOnPaymentPage(session.body.url as string, "cancel");
    assert.equal(cancelled.link, "tarnwick://boutique/cancel");
    const overview = (await t.api<ShopOverview>("GET", "/shop/me", { token })).body;
    assert.equal(overview.orders?.find((o) => o.id === session.body.orderId)?.status, "CANCELLED");
    assert.equal(overview.cart?.items?.length, 1, "the cart stays for another try");
    assert.equal((await fetch(`${session.body.url}/pay`, { method: "POST" })).status, 409);
    assert.equal((await t.api("DELETE", "/shop/cart", { token })).status, 200);
    assert.equal(
      (await t.api("POST", "/shop/checkout/session", { token })).status,
      400,
      "an empty cart cannot be paid",
    );
  });

  test("gifts reach the recipient; gift cards get codes that redeem once", async () => {
    const search = await t.api("GET", `/shop/players/search?q=${encodeURIComponent("dorian")}`, {
      token,
    });
    assert.deepEqual(search.body, [{ id: "usr_dorian", username: "Dorian" }]);
    assert.deepEqual(
      (await t.api("GET", "/shop/players/search?q=76561198000000005", { token })).body,
      [{ id: "usr_dorian", username: "Dorian" }],
    );
    assert.deepEqual(
      (await t.api("GET", "/shop/players/search?q=dor", { token })).body,
      [],
      "matches are exact",
    );

    await t.api("POST", "/shop/cart/items", {
      token,
      body: {
        productId: "prd_pack_500",
        quantity: 1,
        recipientUserId: "usr_dorian",
        recipientName: "Dorian",
      },
    });
    await t.api("POST", "/shop/cart/items", {
      token,
      body: {
        productId: "prd_fastpass_30",
        quantity: 1,
        recipientUserId: "usr_dorian",
        recipientName: "Dorian",
      },
    });
    await t.api("POST", "/shop/cart/items", {
      token,
      body: { productId: "prd_gift_1200", quantity: 1 },
    });
    const cart = (await t.api<ShopOverview>("GET", "/shop/me", { token })).body.cart;
    assert.equal(cart?.items?.[0]?.recipientName, "Dorian");
    const session = await t.api<CheckoutSession>("POST", "/shop/checkout/session", { token });
    await pressOnPaymentPage(session.body.url as string, "pay");

    const dorian = await t.signIn("dorian@tarnwick.test", "dorian-dev-2026");
    const dorianShop = (await t.api<ShopOverview>("GET", "/shop/me", { token: dorian })).body;
    assert.equal(dorianShop.creditBalance, 150 + 500);
    const queued = await t.api<QueueRecord>("POST", "/queue/join?serverId=srv_brumeval_events", {
      token: dorian,
    });
    assert.equal(queued.body.priority, true, "the gifted Fast Pass gives the priority queue");
    assert.match(queued.body.fastPass?.expiresAt ?? "", /^\d{4}-/);

    const mine = (await t.api<ShopOverview>("GET", "/shop/me", { token })).body;
    const card = mine.giftCards?.find((c) => c.initialCredits === 1200 && c.status === "ACTIVE");
    assert.ok(card);
    assert.match(card.code, /^[A-Z2-9]{4}-[A-Z2-9]{4}-[A-Z2-9]{4}$/);
    const redeemed = await t.api<ShopOverview>("POST", "/shop/gift-cards/redeem", {
      token: dorian,
      body: { code: `${card.code.toLowerCase()}  ` },
    });
    assert.equal(redeemed.status, 200);
    assert.equal(redeemed.body.creditBalance, 650 + 1200);
    const cases: [string, number][] = [
      [card.code, 409],
      ["TRNW-C3EG-2500", 409],
      ["AAAA-BBBB-CCCC", 404],
    ];
    for (const [code, status] of cases)
      assert.equal(
        (await t.api("POST", "/shop/gift-cards/redeem", { token: dorian, body: { code } })).status,
        status,
        code,
      );
  });

  test("a banned player may look but not buy", async () => {
    const banned = await t.signIn("brennan@tarnwick.test", "brennan-dev-2026");
    assert.equal((await t.api("GET", "/shop/catalog", { token: banned })).status, 200);
    assert.equal(
      (
        await t.api("POST", "/shop/cart/items", {
          token: banned,
          body: { productId: "prd_pack_500", quantity: 1 },
        })
      ).status,
      403,
    );
  });
});
