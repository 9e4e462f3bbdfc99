// Counts and operations of the server-side cart; totals always come from the server.

import type { CartItem, ShopCart } from "@/core/api/records";

export function cartLineCount(cart: ShopCart | null | undefined): number {
  return cart?.items?.length ?? 0;
}

export function cartQuantity(cart: ShopCart | null | undefined): number {
  return (cart?.items ?? []).reduce((sum, item) => sum + item.quantity, 0);
}

export function isGiftLine(item: Pick<CartItem, "recipientName" | "recipientUserId">): boolean {
  return Boolean(item.recipientName || item.recipientUserId);
}

export type LineChange = { kind: "delete" } | { kind: "patch"; quantity: number };

/** Minus on a line of one removes it: a quantity of 0 is never sent. */
export function decreaseLine(item: Pick<CartItem, "quantity">): LineChange {
  return item.quantity <= 1 ? { kind: "delete" } : { kind: "patch", quantity: item.quantity - 1 };
}

/** Plus has no client bound: the server decides. */
export function increaseLine(item: Pick<CartItem, "quantity">): LineChange {
  return { kind: "patch", quantity: item.quantity + 1 };
}

export const MIN_QUANTITY = 1;
export const MAX_QUANTITY = 25;

export function stepQuantity(quantity: number, step: 1 | -1): number {
  return Math.min(MAX_QUANTITY, Math.max(MIN_QUANTITY, quantity + step));
}
