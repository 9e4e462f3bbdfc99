import type { FeatureRoutes } from "@/core/shell";
import { AuthScreen } from "./auth/AuthScreen";

export const accountsRoutes: FeatureRoutes = {
  open: [{ path: "/auth", element: <AuthScreen /> }],
};
