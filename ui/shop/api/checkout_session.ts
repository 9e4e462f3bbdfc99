import { api } from "@/core/api/client";
import type { CheckoutSession } from "@/core/api/records";

/** No body: the server takes the user's current cart. */
export async function startCheckoutSession(): Promise<CheckoutSession> {
  const { data } = await api.post<CheckoutSession>("/shop/checkout/session");
  return data ?? {};
}
