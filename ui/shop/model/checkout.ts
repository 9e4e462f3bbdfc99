// Recognising the end of a payment, from the user's orders or from the route.

import type { ShopOverview } from "@/core/api/records";

export const FIRST_CHECK_DELAY_MS = 800;
export const CHECK_INTERVAL_MS = 1800;

/** Paid once the pending order reads "PAID" or "FULFILLED"; anything else keeps waiting. */
export function isOrderConfirmed(overview: ShopOverview | undefined, orderId: string): boolean {
  const order = (overview?.orders ?? []).find((o) => o.id === orderId);
  return order?.status === "PAID" || order?.status === "FULFILLED";
}

export type CheckoutResult = "success" | "cancel";

export function checkoutResultFromQuery(search: string): CheckoutResult | null {
  const value = new URLSearchParams(search).get("checkout");
  return value === "success" || value === "cancel" ? value : null;
}
