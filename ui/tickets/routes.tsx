import type { FeatureRoutes } from "@/core/shell";
import { TicketsPage } from "./views/TicketsPage";

export const ticketsRoutes: FeatureRoutes = {
  guarded: [{ path: "/tickets", element: <TicketsPage /> }],
};
