// The shop's rules: carts priced by the server, orders made at checkout, and fulfilment once paid.
import type {
  CartItem,
  ShopCart,
  ShopOrder,
  ShopOverview,
  ShopProduct,
} from "../../ui/core/api/records.ts";
import { text } from "./http.ts";
import { newGiftCode, newId } from "./secrets.ts";
import type { State } from "./state.ts";
import type { Account } from "./state/accounts.ts";
import type { CheckoutState } from "./state/shop.ts";

export const DEFAULT_CURRENCY = "eur";

export function productOf(state: State, productId: string): ShopProduct | undefined {
  return state.products.get(productId)?.product;
}

export function cartOf(state: State, userId: string): ShopCart {
  const lines = state.carts.get(userId) ?? [];
  const items: CartItem[] = [];
  let totalCents = 0;
  for (const line of lines) {
    const product = productOf(state, line.productId);
    if (!product) continue;
    totalCents += product.priceCents * line.quantity;
    items.push({
      id: line.id,
      quantity: line.quantity,
      product,
      recipientUserId: line.recipientUserId ?? null,
      recipientName: line.recipientName ?? null,
    });
  }
  const currency = items[0]?.product.currency ?? DEFAULT_CURRENCY;
  return { items, totalCents, currency };
}

export function overviewOf(state: State, account: Account): ShopOverview {
  const orders = [...state.orders.values()]
    .filter((o) => o.userId === account.id)
    .map((o) => o.order)
    .sort((a, b) => b.createdAt.localeCompare(a.createdAt));
  const giftCards = state.giftCards
    .filter((g) => g.ownerId === account.id)
    .map((g) => g.card)
    .sort((a, b) => b.createdAt.localeCompare(a.createdAt));
  return {
    creditBalance: account.creditBalance,
    cart: cartOf(state, account.id),
    orders,
    giftCards,
  };
}

/** Turns the cart into an order waiting for payment, and opens a payment session for it. */
export function createCheckout(state: State, account: Account): CheckoutState | null {
  const lines = (state.carts.get(account.id) ?? []).filter((line) =>
    productOf(state, line.productId),
  );
  if (lines.length === 0) return null;
  const cart = cartOf(state, account.id);
  const order: ShopOrder = {
    id: newId("ord"),
    createdAt: new Date(state.now()).toISOString(),
    status: "PENDING_PAYMENT",
    items: lines.map((line) => {
      const product = productOf(state, line.productId) as ShopProduct;
      const forWhom = line.recipientName ? ` (pour ${line.recipientName})` : "";
      return {
        id: newId("oit"),
        snapshotName: `${product.name}${forWhom}`,
        quantity: line.quantity,
        unitPriceCents: product.priceCents,
      };
    }),
    totalCents: cart.totalCents,
    currency: cart.currency,
  };
  state.orders.set(order.id, {
    order,
    userId: account.id,
    lines: lines.map((line) => ({ ...line })),
  });
  const checkout: CheckoutState = {
    id: `cs_test_${newId("pay").slice(4)}`,
    orderId: order.id,
    userId: account.id,
    status: "open",
  };
  state.checkouts.set(checkout.id, checkout);
  return checkout;
}

/**
 * Marks the order paid and delivers it: Quillets to the buyer or the gift's recipient, gift cards with fresh
 * codes, Fast Pass time. A session is paid at most once, so a second press of Pay delivers nothing more.
 */
export function payCheckout(state: State, checkout: CheckoutState): boolean {
  if (checkout.status !== "open") return false;
  const entry = state.orders.get(checkout.orderId);
  if (!entry || entry.order.status !== "PENDING_PAYMENT") return false;
  checkout.status = "paid";
  entry.order.status = "PAID";
  const buyer = state.requireAccount(entry.userId);
  const now = state.now();
  let ownCredits = 0;
  for (const line of entry.lines) {
    const seed = state.products.get(line.productId);
    if (!seed) continue;
    const { product } = seed;
    const recipient = line.recipientUserId ? state.accounts.get(line.recipientUserId) : undefined;
    if (product.type === "CREDIT_PACK") {
      const amount = product.creditAmount * line.quantity;
      if (recipient) {
        recipient.creditBalance += amount;
        state.activity(
          recipient.id,
          "SHOP_CREDITS_GIFTED",
          `${buyer.username} vous a offert ${amount} Quillets.`,
        );
        state.notify(
          recipient.id,
          "SHOP_CREDITS_GIFTED",
          text("Quillets offerts", "Quillets gifted"),
          text(
            `${buyer.username} vous a offert ${amount} Quillets.`,
            `${buyer.username} gifted you ${amount} Quillets.`,
          ),
        );
      } else {
        ownCredits += amount;
      }
    } else if (product.type === "GIFT_CARD") {
      for (let i = 0; i < line.quantity; i += 1) {
        state.giftCards.push({
          ownerId: buyer.id,
          redeemedBy: null,
          card: {
            id: newId("gfc"),
            code: newGiftCode(),
            createdAt: new Date(now).toISOString(),
            status: "ACTIVE",
            initialCredits: product.creditAmount,
            remainingCredits: product.creditAmount,
            message: null,
          },
        });
      }
      state.activity(
        buyer.id,
        "SHOP_GIFT_CARD_CREATED",
        `${line.quantity} carte(s) cadeau de ${product.creditAmount} Quillets.`,
      );
    } else if (product.type === "FAST_PASS") {
      const holder = recipient ?? buyer;
      const days = (seed.fastPassDays ?? 7) * line.quantity;
      const current = state.activeFastPass(holder);
      const from = current ? Date.parse(current.expiresAt) : now;
      holder.fastPass = {
        productName: product.name,
        expiresAt: new Date(from + days * 86400000).toISOString(),
      };
      state.activity(holder.id, "SHOP_PRODUCT_GRANTED", `${product.name} actif ${days} jours.`);
      if (recipient) {
        state.notify(
          recipient.id,
          "SHOP_PRODUCT_GRANTED",
          text("Fast Pass offert", "Fast Pass gifted"),
          text(
            `${buyer.username} vous a offert ${product.name}.`,
            `${buyer.username} gifted you ${product.name}.`,
          ),
        );
      }
    }
  }
  if (ownCredits > 0) buyer.creditBalance += ownCredits;
  // The cart has been bought: its lines go, lines added after the checkout stay.
  const bought = new Set(entry.lines.map((line) => line.id));
  state.carts.set(
    buyer.id,
    (state.carts.get(buyer.id) ?? []).filter((line) => !bought.has(line.id)),
  );
  entry.order.status = "FULFILLED";
  state.activity(buyer.id, "SHOP_CREDITS_PURCHASED", `Commande ${entry.order.id} payée.`);
  state.notify(
    buyer.id,
    "SHOP_CREDITS_PURCHASED",
    text("Achat confirmé", "Purchase confirmed"),
    text("Votre commande a été payée et livrée.", "Your order has been paid and delivered."),
  );
  return true;
}

export function cancelCheckout(state: State, checkout: CheckoutState): boolean {
  if (checkout.status !== "open") return false;
  checkout.status = "cancelled";
  const entry = state.orders.get(checkout.orderId);
  if (entry && entry.order.status === "PENDING_PAYMENT") entry.order.status = "CANCELLED";
  return true;
}

export function grantCredits(state: State, account: Account, amount: number, reason: string): void {
  account.creditBalance += amount;
  state.activity(account.id, "SHOP_CREDITS_GRANTED", `${amount} Quillets attribués : ${reason}`);
  state.notify(
    account.id,
    "SHOP_CREDITS_GRANTED",
    text("Quillets attribués", "Quillets granted"),
    text(
      `Le staff vous a attribué ${amount} Quillets (${reason}).`,
      `The staff granted you ${amount} Quillets (${reason}).`,
    ),
  );
}
