// The badge an order's status wears in the history.

import { ACCENT_COLOR } from "@/core/theme/accent";

export interface OrderStatusLook {
  labelKey: string | null; // null: the status text itself is shown
  color: string;
}

const LOOKS: Record<string, OrderStatusLook> = {
  FULFILLED: { labelKey: "boutique:status.order.fulfilled", color: "#22c55e" },
  PAID: { labelKey: "boutique:status.order.paid", color: ACCENT_COLOR },
  PENDING_PAYMENT: { labelKey: "boutique:status.order.pending", color: "#f59e0b" },
  REFUNDED: { labelKey: "boutique:status.order.refunded", color: "#ef4444" },
};

export const NEUTRAL_GREY = "#9ca3af";

export function orderStatusLook(status: string): OrderStatusLook {
  return LOOKS[status] ?? { labelKey: null, color: NEUTRAL_GREY };
}
