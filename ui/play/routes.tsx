import type { FeatureRoutes } from "@/core/shell";
import { HubPage } from "./hub/HubPage";
import { PatchNotesPage } from "./patchnotes/PatchNotesPage";
import { RulesPage } from "./rules/RulesPage";

export const playRoutes: FeatureRoutes = {
  guarded: [
    { path: "/hub", element: <HubPage /> },
    { path: "/patchnotes", element: <PatchNotesPage /> },
    { path: "/reglement", element: <RulesPage /> },
  ],
};
