import type { FeatureRoutes } from "@/core/shell";
import { AuthScreen } from "./auth/AuthScreen";
import { LinkingScreen } from "./linking/LinkingScreen";

export const accountsRoutes: FeatureRoutes = {
  open: [
    { path: "/auth", element: <AuthScreen /> },
    { path: "/linking", element: <LinkingScreen /> },
  ],
};
