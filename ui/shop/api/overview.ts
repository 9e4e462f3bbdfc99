import { useQuery } from "@tanstack/react-query";
import { shopOverviewQuery } from "@/core/sidebar/api/get_shop_overview";

export { shopOverviewQuery };

/** The same read the sidebar's balance uses: one key, one fetch. */
export function useOverview() {
  return useQuery(shopOverviewQuery(true));
}
