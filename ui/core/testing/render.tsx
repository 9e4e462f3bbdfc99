import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import type { ReactElement } from "react";
import { I18nextProvider } from "react-i18next";
import { createMemoryRouter, RouterProvider, useLocation, type RouteObject } from "react-router";
import { render } from "@testing-library/react";
import { HttpResponse } from "msw";
import { applyLanguage, i18n, initI18n } from "../i18n";
import { resetSession, useSession } from "../session";
import { setAuthToken } from "../api/client";
import type { UserRecord } from "../api/records";
import { createQueryClient } from "../shell";
import { ToastStack, useToastStore } from "../toasts";

/** A path the screens navigate to, drawn as its own name so tests can wait for it. */
function Landing() {
  const location = useLocation();
  return <p data-testid="landed">{location.pathname + location.search}</p>;
}

export type RenderOptions = {
  path: string;
  queryClient?: QueryClient;
} & ({ routes: RouteObject[] } | { element: ReactElement });

/**
 * The screen under test with the real catalogues, Query cache, toasts and a memory router: its
 * own routes, or one `element` at `path`. Any other path draws as its name (test id "landed").
 */
export function renderScreen({
  path,
  queryClient = createQueryClient(),
  ...screen
}: RenderOptions) {
  const routes =
    "routes" in screen ? screen.routes : [{ path: path.split("?")[0], element: screen.element }];
  // The catalogues of the first screen are bundled and set synchronously; the rest load on demand.
  void initI18n();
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
  void initI18n("fr");
  applyLanguage("fr");
  window.localStorage.removeItem("tarnwick.locale");
}

/** Puts a session in the store as a finished start-up would. */
export function signIn(user: UserRecord, token = "token-1") {
  setAuthToken(token);
  useSession.setState({ user, token, isAuthenticated: true, isInitialized: true });
}

/** The toasts on screen, oldest first. */
export const toastsShown = () =>
  useToastStore.getState().toasts.map(({ type, title, message }) => ({ type, title, message }));

export const errorReply = (status: number, message?: unknown) =>
  HttpResponse.json(message === undefined ? {} : { message }, { status });
