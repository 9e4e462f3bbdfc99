import { queryOptions, useQuery } from "@tanstack/react-query";
import { api } from "@/core/api/client";
import type { ShopCatalog } from "@/core/api/records";
import { shopKeys } from "./keys";

/** An absent list counts as empty. */
export async function fetchCatalog(signal?: AbortSignal): Promise<ShopCatalog> {
  const { data } = await api.get<Partial<ShopCatalog>>("/shop/catalog", { signal });
  return {
    creditPacks: data?.creditPacks ?? [],
    giftCards: data?.giftCards ?? [],
    fastPasses: data?.fastPasses ?? [],
  };
}

export const catalogQuery = () =>
  queryOptions({ queryKey: shopKeys.catalog(), queryFn: ({ signal }) => fetchCatalog(signal) });

export function useCatalog() {
  return useQuery(catalogQuery());
}
