import type { FeatureRoutes } from "@/core/shell";
import { TicketsPage, type TicketsPageProps } from "./views/TicketsPage";

export function ticketsRoutes({ useProjectId }: TicketsPageProps): FeatureRoutes {
  return { guarded: [{ path: "/tickets", element: <TicketsPage useProjectId={useProjectId} /> }] };
}
