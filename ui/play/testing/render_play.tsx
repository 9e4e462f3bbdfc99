import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { render } from "@testing-library/react";
import { http, HttpResponse } from "msw";
import type { ReactElement } from "react";
import { I18nextProvider } from "react-i18next";
import { createMemoryRouter, RouterProvider, useLocation } from "react-router";
import type { ProjectRecord, SiteState, UserRecord } from "@/core/api/records";
import { i18n } from "@/core/i18n";
import { useSession } from "@/core/session";
import { server } from "@/core/testing/server";
import { useToastStore } from "@/core/toasts";
import { defaultServerStatus, idleQueueState } from "../model/queue";
import { usePlayStore } from "../store/play_store";

export const API = "http://api.test/api";

export function project(overrides: Partial<ProjectRecord> = {}): ProjectRecord {
  return {
    id: "p1",
    name: "Morvane",
    icon: "🐺",
    capabilities: ["GAME_SERVERS"],
    defaultGameServerId: "srv-1",
    ...overrides,
  };
}

export interface World {
  projects?: ProjectRecord[];
  activeProjectId?: string | null;
  user: UserRecord;
  siteState?: SiteState;
  server?: { online: boolean; players?: number; maxPlayers?: number; host?: string; port?: number };
}

/** The web API the play views read, answered from a small description of the world. */
export function serveWorld(world: World) {
  server.use(
    http.get(`${API}/projects/published`, () => HttpResponse.json(world.projects ?? [])),
    http.get(`${API}/projects/launcher-active`, () =>
      HttpResponse.json({ projectId: world.activeProjectId ?? null }),
    ),
    http.patch(`${API}/projects/launcher-active`, () => HttpResponse.json({ ok: true })),
    http.get(`${API}/auth/me`, () => HttpResponse.json(world.user)),
    http.get(`${API}/site/state`, () => HttpResponse.json(world.siteState ?? {})),
    http.get(`${API}/patchnotes`, () => HttpResponse.json([])),
    http.get(`${API}/assets/manifest`, () => HttpResponse.json({ needsUpdate: false })),
    http.get(`${API}/servers/status`, () =>
      HttpResponse.json({
        ...defaultServerStatus(),
        players: 0,
        maxPlayers: 64,
        ...(world.server ?? { online: true }),
      }),
    ),
  );
}

/** Puts the singleton stores back to how a fresh page has them. */
export function resetStores(user: UserRecord | null) {
  usePlayStore.setState({
    selectedProjectId: null,
    serverStatus: defaultServerStatus(),
    downloadState: { status: "idle", progress: 0 },
    queueState: idleQueueState(),
  });
  useSession.setState({
    user,
    token: user ? "tok" : null,
    isAuthenticated: user !== null,
    isInitialized: true,
  });
  useToastStore.setState({ toasts: [] });
}

function Where() {
  return <output data-testid="location">{useLocation().pathname}</output>;
}

/** Renders `element` at `path` with the real providers and a memory router. */
export function renderAt(path: string, element: ReactElement) {
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const other = (p: string) => ({ path: p, element: <Where /> });
  const router = createMemoryRouter(
    [
      {
        path,
        element: (
          <>
            {element}
            <Where />
          </>
        ),
      },
      ...["/recruitment", "/reglement", "/settings", "/patchnotes", "/tickets", "/hub"]
        .filter((p) => p !== path)
        .map(other),
    ],
    { initialEntries: [path] },
  );
  const utils = render(
    <QueryClientProvider client={queryClient}>
      <I18nextProvider i18n={i18n}>
        <RouterProvider router={router} />
      </I18nextProvider>
    </QueryClientProvider>,
  );
  return { ...utils, queryClient, router };
}

export const toastsShown = () =>
  useToastStore.getState().toasts.map(({ type, title, message }) => ({ type, title, message }));
