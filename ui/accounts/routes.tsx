import type { FeatureRoutes } from "@/core/shell";
import { AuthScreen } from "./auth/AuthScreen";

/** The sign-in screen: the first screen, so it comes with the frame. */
export const accountsRoutes: FeatureRoutes = {
  open: [{ path: "/auth", element: <AuthScreen /> }],
};
