// The shop: its products, each account's cart and orders, gift cards and payment checkouts.
import type { OwnedGiftCard, ShopOrder, ShopProduct } from "../../../ui/core/api/records.ts";
import { loadFixture, type GiftCardSeed, type OrderSeed, type ProductSeed } from "../fixtures.ts";

export interface ProductState {
  product: ShopProduct;
  fastPassDays: number | null;
}

export interface CartLine {
  id: string;
  productId: string;
  quantity: number;
  recipientUserId?: string;
  recipientName?: string;
}

export interface OrderState {
  order: ShopOrder;
  userId: string;
  /** The cart lines the order was made of, for fulfilment. */
  lines: CartLine[];
}

export interface GiftCardState {
  card: OwnedGiftCard;
  ownerId: string;
  redeemedBy: string | null;
}

export interface CheckoutState {
  id: string;
  orderId: string;
  userId: string;
  status: "open" | "paid" | "cancelled";
}

export interface ShopWorld {
  products: Map<string, ProductState>;
  carts: Map<string, CartLine[]>;
  orders: Map<string, OrderState>;
  giftCards: GiftCardState[];
  checkouts: Map<string, CheckoutState>;
  /** When each account's last failed gift-card redemptions happened, for the rate limit. */
  failedRedemptions: Map<string, number[]>;
}

/** `ownerOf` turns the fixture's e-mail address into the account's id. */
export function seedShop(now: number, ownerOf: (email: string) => string): ShopWorld {
  const catalog = loadFixture<{
    products: ProductSeed[];
    orders: Record<string, OrderSeed[]>;
    giftCards: GiftCardSeed[];
    carts: Record<string, { id: string; productId: string; quantity: number }[]>;
  }>("catalog.json", now);
  const world: ShopWorld = {
    products: new Map(),
    carts: new Map(),
    orders: new Map(),
    giftCards: [],
    checkouts: new Map(),
    failedRedemptions: new Map(),
  };
  for (const { fastPassDays, ...product } of catalog.products) {
    world.products.set(product.id, {
      product: product as ShopProduct,
      fastPassDays: fastPassDays ?? null,
    });
  }
  for (const [email, orders] of Object.entries(catalog.orders)) {
    const userId = ownerOf(email);
    for (const seed of orders) {
      const items = seed.items.map(({ productId: _productId, ...item }) => item);
      const totalCents = items.reduce((sum, item) => sum + item.unitPriceCents * item.quantity, 0);
      world.orders.set(seed.id, {
        order: {
          id: seed.id,
          createdAt: seed.createdAt,
          status: seed.status,
          items,
          totalCents,
          currency: seed.currency,
        },
        userId,
        lines: seed.items.map((item) => ({
          id: item.id,
          productId: item.productId,
          quantity: item.quantity,
        })),
      });
    }
  }
  for (const { owner, ...card } of catalog.giftCards) {
    world.giftCards.push({ card, ownerId: ownerOf(owner), redeemedBy: null });
  }
  for (const [email, lines] of Object.entries(catalog.carts)) {
    world.carts.set(
      ownerOf(email),
      lines.map((line) => ({ ...line })),
    );
  }
  return world;
}
