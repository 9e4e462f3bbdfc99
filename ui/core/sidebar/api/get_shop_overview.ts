import { queryOptions, useQuery } from "@tanstack/react-query";
import { api } from "../../api/client";
import type { ShopOverview } from "../../api/records";
import { sharedKeys } from "../../api/query_keys";

export async function getShopOverview(signal?: AbortSignal): Promise<ShopOverview> {
  const { data } = await api.get<ShopOverview>("/shop/me", { signal });
  return data;
}

export const shopOverviewQuery = (enabled: boolean) =>
  queryOptions({
    queryKey: sharedKeys.shopOverview(),
    queryFn: ({ signal }) => getShopOverview(signal),
    enabled,
  });

/** The balance read; the shop reads the same key with the same fetch. */
export function useShopOverview(enabled: boolean) {
  return useQuery(shopOverviewQuery(enabled));
}
