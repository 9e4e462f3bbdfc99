import { http, HttpResponse } from "msw";
import type { ProjectRecord, SiteState, UserRecord } from "@/core/api/records";
import { useProjectSelection } from "@/core/project";
import { useSession } from "@/core/session";
import { API, server } from "@/core/testing/server";
import { resetInterface } from "@/core/testing/render";
import { defaultServerStatus, idleQueueState } from "../model/queue";
import { usePlayStore } from "../store/play_store";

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
  useProjectSelection.setState({ selectedProjectId: null });
  usePlayStore.setState({
    serverStatus: defaultServerStatus(),
    downloadState: { status: "idle", progress: 0 },
    queueState: idleQueueState(),
  });
  resetInterface();
  useSession.setState({
    user,
    token: user ? "tok" : null,
    isAuthenticated: user !== null,
    isInitialized: true,
  });
}
