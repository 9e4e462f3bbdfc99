import type { ReactNode } from "react";
import { useLocation } from "react-router";
import { accountsRoutes } from "../accounts/routes";
import { AppFrame } from "../core/frame";
import { buildRoutes, type FeatureRoutes } from "../core/shell";
import { PageTransition } from "../core/transition";
import { useSelectedProject } from "../play";
import { playRoutes } from "../play/routes";
import { ticketsRoutes } from "../tickets/routes";

/**
 * The route table. Each feature exports its FeatureRoutes from ui/<feature>/routes.tsx and gets
 * one line here; the shell puts them in the frame, behind the guard and in the signed-in layout.
 */
const features: FeatureRoutes[] = [accountsRoutes({ useShownProject: useSelectedProject }), playRoutes, ticketsRoutes];

/** The frame-only screens change with the Page transition, keyed by the route path. */
function OpenLayout({ children }: { children: ReactNode }) {
  const { pathname } = useLocation();
  return <PageTransition transitionKey={pathname}>{children}</PageTransition>;
}

function Frame({ children }: { children: ReactNode }) {
  return <AppFrame>{children}</AppFrame>;
}

export const appRoutes = buildRoutes(features, { Frame, OpenLayout });
