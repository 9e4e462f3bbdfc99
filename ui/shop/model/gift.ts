// Buying for someone else: which modes a product offers and what the cart request carries.

import type { ShopCatalog, ShopProduct } from "@/core/api/records";

export type PurchaseMode = "self" | "gift" | "gift_card";

export function isGiftable(product: Pick<ShopProduct, "type">): boolean {
  return product.type === "CREDIT_PACK" || product.type === "FAST_PASS";
}

/** The gift card worth as much as the pack: the first of the catalogue's gift cards with the same amount. */
export function giftCardVariant(
  product: ShopProduct,
  catalog: ShopCatalog | undefined,
): ShopProduct | undefined {
  if (!isGiftable(product)) return undefined;
  return (catalog?.giftCards ?? []).find((card) => card.creditAmount === product.creditAmount);
}

/** A credit pack bought as a gift gets the compact layout; a Fast Pass keeps the full one. */
export function usesCompactGiftLayout(
  product: Pick<ShopProduct, "type">,
  mode: PurchaseMode,
): boolean {
  return product.type === "CREDIT_PACK" && mode !== "self";
}

export interface Recipient {
  id: string;
  username: string;
}

export interface AddToCartBody {
  productId: string;
  quantity: number;
  recipientUserId?: string;
  recipientName?: string;
}

/** The body of the add-to-cart request; recipient fields only in mode "gift", never null. */
export function addToCartBody(args: {
  product: ShopProduct;
  mode: PurchaseMode;
  quantity: number;
  recipient?: Recipient | null;
  recipientSearch: string;
  catalog?: ShopCatalog;
}): AddToCartBody | null {
  const { product, mode, quantity, recipient, recipientSearch, catalog } = args;
  if (mode === "gift_card") {
    const variant = giftCardVariant(product, catalog);
    return variant ? { productId: variant.id, quantity } : null;
  }
  if (mode === "gift") {
    if (!recipient) return null;
    return {
      productId: product.id,
      quantity,
      recipientUserId: recipient.id,
      recipientName: recipient.username || recipientSearch.trim(),
    };
  }
  return { productId: product.id, quantity };
}

/** A search runs once the text, without surrounding spaces, has two characters; the text is sent as typed. */
export function shouldSearchRecipient(text: string): boolean {
  return text.trim().length >= 2;
}

export function playerSearchPath(text: string): string {
  return "/shop/players/search?q=" + encodeURIComponent(text);
}
