import { SignedInCheck, type FeatureRoutes } from "@/core/shell";
import { LinkingScreen } from "./linking/LinkingScreen";
import { SettingsPage } from "./settings/SettingsPage";

/** The account's pages once signed in: a chunk of their own, like the other features. */
export const signedInAccountsRoutes: FeatureRoutes = {
  open: [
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
