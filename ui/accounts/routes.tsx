import { SignedInCheck, type FeatureRoutes } from "@/core/shell";
import { AuthScreen } from "./auth/AuthScreen";
import { LinkingScreen } from "./linking/LinkingScreen";
import { SettingsPage } from "./settings/SettingsPage";
import type { ShownProjectHook } from "./settings/tabs/SanctionsTab";

export interface AccountsRouteOptions {
  /**
   * The project the launcher shows (the Play store's selection), handed in by the app because
   * one feature does not reach into another.
   */
  useShownProject?: ShownProjectHook;
}

export function accountsRoutes({ useShownProject }: AccountsRouteOptions = {}): FeatureRoutes {
  return {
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
    guarded: [{ path: "/settings", element: <SettingsPage useShownProject={useShownProject} /> }],
  };
}
