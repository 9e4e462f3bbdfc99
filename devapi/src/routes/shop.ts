// The shop: catalogue, overview, cart lines, player search, checkout and gift-card redemption.
import type { FastifyInstance } from "fastify";
import type {
  CheckoutSession,
  PlayerSearchResult,
  ShopCart,
  ShopCatalog,
  ShopOverview,
} from "../../../ui/core/api/records.ts";
import { requireAccount, type Context } from "../context.ts";
import { Checker, fail, notFound } from "../http.ts";
import { newId } from "../secrets.ts";
import { cartOf, createCheckout, overviewOf, productOf } from "../shop.ts";
import type { Account } from "../state/accounts.ts";

/** Quantity bounds of one cart line: the interface's dialog stops at 25, the cart's plus button does not. */
const MAX_LINE_QUANTITY = 99;
const REDEEM_FAILURES_ALLOWED = 10;
const REDEEM_WINDOW_MS = 15 * 60 * 1000;

export function registerShopRoutes(app: FastifyInstance, ctx: Context): void {
  const { state } = ctx;

  /** Buying needs an account in good standing; a banned player can still look. */
  function buyer(account: Account): Account {
    if (state.activeBan(account))
      throw fail(403, "Accès restreint : compte banni.", "Restricted access: account banned.");
    return account;
  }

  app.get("/shop/catalog", async (req): Promise<ShopCatalog> => {
    requireAccount(ctx, req);
    const products = [...state.products.values()].map((p) => p.product);
    return {
      creditPacks: products.filter((p) => p.type === "CREDIT_PACK"),
      giftCards: products.filter((p) => p.type === "GIFT_CARD"),
      fastPasses: products.filter((p) => p.type === "FAST_PASS"),
    };
  });

  app.get("/shop/me", async (req): Promise<ShopOverview> =>
    overviewOf(state, requireAccount(ctx, req)),
  );

  app.post("/shop/cart/items", async (req, reply): Promise<ShopCart> => {
    const account = buyer(requireAccount(ctx, req));
    const check = new Checker(req.body);
    const productId = check.text("productId", { required: true, max: 200 });
    const quantity = check.int("quantity", { required: true, min: 1, max: MAX_LINE_QUANTITY });
    const recipientUserId = check.text("recipientUserId", { max: 200 });
    const recipientName = check.text("recipientName", { trim: true, max: 64 });
    check.done();
    const product = productOf(state, productId as string);
    if (!product) throw notFound("Produit introuvable.", "Product not found.");
    let recipient: Account | undefined;
    if (recipientUserId !== undefined) {
      if (product.type === "GIFT_CARD") {
        throw fail(
          400,
          "Une carte cadeau ne s'offre pas à un joueur : offrez son code.",
          "A gift card is not sent to a player: pass its code on.",
        );
      }
      recipient = state.accounts.get(recipientUserId);
      if (!recipient) throw notFound("Destinataire introuvable.", "Recipient not found.");
      if (recipient.id === account.id)
        throw fail(
          400,
          "Vous ne pouvez pas vous offrir un cadeau.",
          "You cannot send a gift to yourself.",
        );
    }
    const lines = state.carts.get(account.id) ?? [];
    const same = lines.find(
      (line) => line.productId === product.id && line.recipientUserId === recipient?.id,
    );
    if (same) {
      if (same.quantity + (quantity as number) > MAX_LINE_QUANTITY) {
        throw fail(
          400,
          `Quantité maximale par article : ${MAX_LINE_QUANTITY}.`,
          `Maximum quantity per item: ${MAX_LINE_QUANTITY}.`,
        );
      }
      same.quantity += quantity as number;
    } else {
      lines.push({
        id: newId("cit"),
        productId: product.id,
        quantity: quantity as number,
        ...(recipient
          ? { recipientUserId: recipient.id, recipientName: recipientName || recipient.username }
          : {}),
      });
    }
    state.carts.set(account.id, lines);
    reply.code(201);
    return cartOf(state, account.id);
  });

  app.patch<{ Params: { id: string } }>("/shop/cart/items/:id", async (req): Promise<ShopCart> => {
    const account = buyer(requireAccount(ctx, req));
    const check = new Checker(req.body);
    const quantity = check.int("quantity", { required: true, min: 1, max: MAX_LINE_QUANTITY });
    check.done();
    const line = (state.carts.get(account.id) ?? []).find((l) => l.id === req.params.id);
    if (!line) throw notFound("Article du panier introuvable.", "Cart item not found.");
    line.quantity = quantity as number;
    return cartOf(state, account.id);
  });

  app.delete<{ Params: { id: string } }>("/shop/cart/items/:id", async (req): Promise<ShopCart> => {
    const account = requireAccount(ctx, req);
    const lines = state.carts.get(account.id) ?? [];
    if (!lines.some((l) => l.id === req.params.id))
      throw notFound("Article du panier introuvable.", "Cart item not found.");
    state.carts.set(
      account.id,
      lines.filter((l) => l.id !== req.params.id),
    );
    return cartOf(state, account.id);
  });

  app.delete("/shop/cart", async (req): Promise<ShopCart> => {
    const account = requireAccount(ctx, req);
    state.carts.set(account.id, []);
    return cartOf(state, account.id);
  });

  // Matches are exact, as the search field asks: the username in any letter case, or the Steam id.
  app.get("/shop/players/search", async (req): Promise<PlayerSearchResult[]> => {
    const account = requireAccount(ctx, req);
    const check = new Checker(req.query, "query");
    const q = check.text("q", { required: true, max: 64 });
    check.done();
    const wanted = (q as string).trim().toLowerCase();
    if (wanted.length < 2) return [];
    return [...state.accounts.values()]
      .filter(
        (a) => a.id !== account.id && (a.username.toLowerCase() === wanted || a.steamId === wanted),
      )
      .map((a) => ({ id: a.id, username: a.username }));
  });

  app.post("/shop/checkout/session", async (req): Promise<CheckoutSession> => {
    const account = buyer(requireAccount(ctx, req));
    const checkout = createCheckout(state, account);
    if (!checkout) throw fail(400, "Votre panier est vide.", "Your cart is empty.");
    ctx.print(
      `[devapi] paiement ouvert pour ${account.email} : ${ctx.origin()}/checkout/${checkout.id}`,
    );
    return { url: `${ctx.origin()}/checkout/${checkout.id}`, orderId: checkout.orderId };
  });

  app.post("/shop/gift-cards/redeem", async (req): Promise<ShopOverview> => {
    const account = requireAccount(ctx, req);
    const check = new Checker(req.body);
    const raw = check.text("code", { required: true, max: 64 });
    check.done();
    const now = state.now();
    const failures = (state.failedRedemptions.get(account.id) ?? []).filter(
      (t) => t > now - REDEEM_WINDOW_MS,
    );
    state.failedRedemptions.set(account.id, failures);
    if (failures.length >= REDEEM_FAILURES_ALLOWED) {
      throw fail(
        429,
        "Trop de tentatives : réessayez plus tard.",
        "Too many attempts: try again later.",
      );
    }
    const code = (raw as string).trim().toUpperCase();
    const entry = state.giftCards.find((g) => g.card.code.toUpperCase() === code);
    if (!entry) {
      failures.push(now);
      throw notFound("Code de carte cadeau invalide.", "Invalid gift card code.");
    }
    if (entry.card.status === "REDEEMED")
      throw fail(
        409,
        "Cette carte cadeau a déjà été utilisée.",
        "This gift card has already been redeemed.",
      );
    if (entry.card.status !== "ACTIVE")
      throw fail(409, "Cette carte cadeau a expiré.", "This gift card has expired.");
    const amount = entry.card.remainingCredits;
    entry.card.status = "REDEEMED";
    entry.card.remainingCredits = 0;
    entry.redeemedBy = account.id;
    account.creditBalance += amount;
    state.activity(account.id, "GIFT_CARD_REDEEMED", `Carte cadeau utilisée : ${amount} Quillets.`);
    state.notify(
      account.id,
      "GIFT_CARD_REDEEMED",
      { fr: "Carte cadeau utilisée", en: "Gift card redeemed" },
      {
        fr: `${amount} Quillets ont été ajoutés à votre compte.`,
        en: `${amount} Quillets were added to your account.`,
      },
    );
    return overviewOf(state, account);
  });
}
