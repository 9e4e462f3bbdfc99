import type { QueryClient } from "@tanstack/react-query";
import { useEffect } from "react";
import { RouterProvider } from "react-router";
import { useSession } from "@/core/session";
import { AppProviders } from "./providers";

type Router = Parameters<typeof RouterProvider>[0]["router"];

let initializing = false;

/** The root view; once it is up, the stored session is restored (once per page load). */
export function AppRoot({ router, queryClient }: { router: Router; queryClient: QueryClient }) {
  useEffect(() => {
    if (initializing) return;
    initializing = true;
    void useSession.getState().initialize();
  }, []);
  return (
    <AppProviders queryClient={queryClient}>
      <RouterProvider router={router} />
    </AppProviders>
  );
}
