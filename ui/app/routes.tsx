import type { ReactNode } from "react";
import { accountsRoutes } from "../accounts/routes";
import { AppFrame } from "../core/frame";
import { buildRoutes, type FeatureRoutes } from "../core/shell";
import { OpenLayout, SignedInLayout as SidebarLayout } from "../core/sidebar";
import { selectSelectedProjectId, usePlayStore, useSelectedProject } from "../play";
import { lazyFeature } from "./lazy_feature";

/**
 * The route table. Each feature exports its FeatureRoutes from ui/<feature>/routes.tsx and gets
 * one entry here; the shell puts them in the frame, behind the guard and in the signed-in layout.
 * The accounts feature holds the first screen and comes with the frame; every other feature is its
 * own chunk, loaded on its first visit or at idle after the first paint, whichever comes first.
 */
const useSelectedProjectId = () => usePlayStore(selectSelectedProjectId);

export const lazyFeatures = [
  lazyFeature({ guarded: ["/hub", "/patchnotes", "/reglement"] }, () =>
    import("../play/routes").then((m) => m.playRoutes),
  ),
  lazyFeature({ guarded: ["/boutique"] }, () => import("../shop/routes").then((m) => m.shopRoutes)),
  lazyFeature({ guarded: ["/tickets"] }, () =>
    import("../tickets/routes").then((m) =>
      m.ticketsRoutes({ useProjectId: useSelectedProjectId }),
    ),
  ),
  lazyFeature({ guarded: ["/recruitment"] }, () =>
    import("../recruitment/routes").then((m) =>
      m.recruitmentRoutes({
        useShownProject: useSelectedProject,
        useSelectedProjectId,
        selectProject: (projectId) => usePlayStore.getState().setSelectedProject(projectId),
      }),
    ),
  ),
  lazyFeature({ staff: ["/staff"] }, () => import("../staff/routes").then((m) => m.staffRoutes)),
];

const features: FeatureRoutes[] = [
  accountsRoutes({ useShownProject: useSelectedProject }),
  ...lazyFeatures.map((feature) => feature.routes),
];

/** The sidebar filters its navigation by the project the play feature shows. */
function SignedInLayout({ children }: { children: ReactNode }) {
  return <SidebarLayout project={useSelectedProject()}>{children}</SidebarLayout>;
}

function Frame({ children }: { children: ReactNode }) {
  return <AppFrame>{children}</AppFrame>;
}

export const appRoutes = buildRoutes(features, { Frame, OpenLayout, SignedInLayout });
