import { SignedInCheck, type FeatureRoutes } from "@/core/shell";
import { AuthScreen } from "./auth/AuthScreen";
import { LinkingScreen } from "./linking/LinkingScreen";
import { SettingsPage } from "./settings/SettingsPage";

export const accountsRoutes: FeatureRoutes = {
  open: [
    { path: "/auth", element: <AuthScreen /> },
    {
      path: "/linking",
      element: (
        <SignedInCheck>
          <LinkingScreen />
        </SignedInCheck>
      ),
    },
  ],
  guarded: [{ path: "/settings", element: <SettingsPage /> }],
};
