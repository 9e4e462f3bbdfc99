import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { I18nextProvider } from "react-i18next";
import { createMemoryRouter, RouterProvider, useLocation, type RouteObject } from "react-router";
import { render } from "@testing-library/react";
import { http, HttpResponse } from "msw";
import { applyLanguage, i18n, initI18n } from "@/core/i18n";
import { resetSession, useSession } from "@/core/session";
import { setAuthToken } from "@/core/api/client";
import type { UserRecord } from "@/core/api/records";
import { createQueryClient } from "@/core/shell";
import { ToastStack, useToastStore } from "@/core/toasts";

export const API = "http://api.test/api";

/** A path the screens navigate to, drawn as its own name so tests can wait for it. */
function Landing() {
  const location = useLocation();
  return <p data-testid="landed">{location.pathname + location.search}</p>;
}

export interface RenderOptions {
  path: string;
  routes: RouteObject[];
  queryClient?: QueryClient;
}

/** The screen under test with the real catalogues, Query cache, toasts and a memory router. */
export function renderScreen({ path, routes, queryClient = createQueryClient() }: RenderOptions) {
  initI18n();
  const router = createMemoryRouter([...routes, { path: "*", element: <Landing /> }], {
    initialEntries: [path],
  });
  const view = render(
    <QueryClientProvider client={queryClient}>
      <I18nextProvider i18n={i18n}>
        <RouterProvider router={router} />
        <ToastStack />
      </I18nextProvider>
    </QueryClientProvider>,
  );
  return { ...view, router, queryClient };
}

/** Back to a fresh interface between tests: signed out, French, no toasts. */
export function resetInterface() {
  resetSession();
  useToastStore.setState({ toasts: [] });
  initI18n("fr");
  applyLanguage("fr");
  window.localStorage.removeItem("tarnwick.locale");
}

export function makeUser(overrides: Partial<UserRecord> = {}): UserRecord {
  return {
    id: "u-1",
    username: "Aldric",
    email: "aldric@tarnwick.fr",
    role: "PLAYER",
    discordId: null,
    steamId: null,
    whitelistStatus: "none",
    hasContestedBan: false,
    ...overrides,
  };
}

/** Puts a session in the store as a finished start-up would. */
export function signIn(user: UserRecord, token = "token-1") {
  setAuthToken(token);
  useSession.setState({ user, token, isAuthenticated: true, isInitialized: true });
}

export const errorReply = (status: number, message?: unknown) =>
  HttpResponse.json(message === undefined ? {} : { message }, { status });

export { http, HttpResponse };
