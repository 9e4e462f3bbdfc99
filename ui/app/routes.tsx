import type { ReactNode } from "react";
import { accountsRoutes } from "@/accounts/routes";
import { AppFrame } from "@/core/frame";
import { buildRoutes, type FeatureRoutes } from "@/core/shell";
import { OpenLayout, SignedInLayout } from "@/core/sidebar";
import { lazyFeature } from "./lazy_feature";

/**
 * The route table. Each feature exports its FeatureRoutes from ui/<feature>/routes.tsx and gets
 * one entry here; the shell puts them in the frame, behind the guard and in the signed-in layout.
 * The sign-in screen comes with the frame; every other screen is its feature's own chunk, loaded
 * with the feature's catalogues on its first visit or at idle after the first paint, whichever
 * comes first.
 */
export const lazyFeatures = [
  lazyFeature(
    { guarded: ["/hub", "/patchnotes", "/reglement"] },
    ["hub", "patchnotes", "reglement"],
    () => import("@/play/routes").then((m) => m.playRoutes),
  ),
  lazyFeature(
    { open: ["/linking"], guarded: ["/settings"] },
    ["linking", "settings", "activity"],
    () => import("@/accounts/signed_in_routes").then((m) => m.signedInAccountsRoutes),
  ),
  lazyFeature({ guarded: ["/boutique"] }, ["boutique"], () =>
    import("@/shop/routes").then((m) => m.shopRoutes),
  ),
  lazyFeature({ guarded: ["/tickets"] }, ["tickets"], () =>
    import("@/tickets/routes").then((m) => m.ticketsRoutes),
  ),
  lazyFeature({ guarded: ["/recruitment"] }, ["recruitment"], () =>
    import("@/recruitment/routes").then((m) => m.recruitmentRoutes),
  ),
  lazyFeature({ staff: ["/staff"] }, ["staff"], () =>
    import("@/staff/routes").then((m) => m.staffRoutes),
  ),
];

const features: FeatureRoutes[] = [
  accountsRoutes,
  ...lazyFeatures.map((feature) => feature.routes),
];

function Frame({ children }: { children: ReactNode }) {
  return <AppFrame>{children}</AppFrame>;
}

export const appRoutes = buildRoutes(features, { Frame, OpenLayout, SignedInLayout });
