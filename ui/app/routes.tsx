import type { ReactNode } from "react";
import { accountsRoutes } from "../accounts/routes";
import { AppFrame } from "../core/frame";
import { buildRoutes, type FeatureRoutes } from "../core/shell";
import { OpenLayout, SignedInLayout as SidebarLayout } from "../core/sidebar";
import { selectSelectedProjectId, usePlayStore, useSelectedProject } from "../play";
import { playRoutes } from "../play/routes";
import { recruitmentRoutes } from "../recruitment/routes";
import { shopRoutes } from "../shop/routes";
import { staffRoutes } from "../staff/routes";
import { ticketsRoutes } from "../tickets/routes";

/**
 * The route table. Each feature exports its FeatureRoutes from ui/<feature>/routes.tsx and gets
 * one line here; the shell puts them in the frame, behind the guard and in the signed-in layout.
 */
const useSelectedProjectId = () => usePlayStore(selectSelectedProjectId);

const features: FeatureRoutes[] = [
  accountsRoutes({ useShownProject: useSelectedProject }),
  playRoutes,
  shopRoutes,
  ticketsRoutes({ useProjectId: useSelectedProjectId }),
  recruitmentRoutes({
    useShownProject: useSelectedProject,
    useSelectedProjectId,
    selectProject: (projectId) => usePlayStore.getState().setSelectedProject(projectId),
  }),
  staffRoutes,
];

/** The sidebar filters its navigation by the project the play feature shows. */
function SignedInLayout({ children }: { children: ReactNode }) {
  return <SidebarLayout project={useSelectedProject()}>{children}</SidebarLayout>;
}

function Frame({ children }: { children: ReactNode }) {
  return <AppFrame>{children}</AppFrame>;
}

export const appRoutes = buildRoutes(features, { Frame, OpenLayout, SignedInLayout });
