import type { FeatureRoutes } from "@/core/shell";
import { ShopPage } from "./views/ShopPage";

export const shopRoutes: FeatureRoutes = {
  guarded: [{ path: "/boutique", element: <ShopPage /> }],
};
