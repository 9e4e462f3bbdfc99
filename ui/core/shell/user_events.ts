import type { QueryClient } from "@tanstack/react-query";
import { sharedKeys } from "../api/query_keys";

const WHITELIST_TYPES = new Set(["WHITELIST_ACCEPTED", "WHITELIST_REFUSED", "WHITELIST_REVOKED"]);
const CREDIT_TYPES = new Set([
  "SHOP_CREDITS_GRANTED",
  "SHOP_CREDITS_PURCHASED",
  "SHOP_CREDITS_GIFTED",
  "GIFT_CARD_REDEEMED",
]);

function typeOf(data: unknown): string | undefined {
  if (typeof data !== "object" || data === null || Array.isArray(data)) return undefined;
  const type = (data as { type?: unknown }).type;
  return typeof type === "string" ? type : undefined;
}

/**
 * What one event of the user stream invalidates. Invalidation refetches at once what a view
 * shows, which is the "refetch where shown" the events ask for.
 */
export function handleUserEvent(
  event: string,
  data: unknown,
  queryClient: QueryClient,
  pullRefresh: () => void,
): void {
  const invalidate = (queryKey: readonly unknown[]) =>
    void queryClient.invalidateQueries({ queryKey });
  if (event === "site") {
    invalidate(sharedKeys.siteState());
    return;
  }
  if (event !== "notification" && event !== "permissions") return;
  invalidate(sharedKeys.notifications());
  const type = typeOf(data);
  let refresh = event === "permissions" || type === "USER_ROLE_UPDATED";
  if (type && WHITELIST_TYPES.has(type)) {
    invalidate(sharedKeys.publishedProjects());
    invalidate(sharedKeys.recruitment());
    refresh = true;
  }
  if (type && CREDIT_TYPES.has(type)) invalidate(sharedKeys.shopOverview());
  if (refresh) pullRefresh();
}
