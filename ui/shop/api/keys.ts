import { sharedKeys } from "@/core/api/query_keys";

// Every query key of the shop; reads and invalidations both take them from here.
export const shopKeys = {
  catalog: sharedKeys.shopCatalog,
  overview: sharedKeys.shopOverview,
  playerSearch: (text: string) => ["shop-player-search", text] as const,
};
