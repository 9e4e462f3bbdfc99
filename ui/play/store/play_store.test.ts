import { http, HttpResponse } from "msw";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { api, authToken, setAuthToken } from "@/core/api/client";
import { apiBaseUrl } from "@/core/api/config";
import { FAKE_GAME_FOLDER } from "@/core/bridge/browser_transport";
import { initI18n, t } from "@/core/i18n";
import { API, server } from "@/core/testing/server";
import {
  createPlayStore,
  type PlayDeps,
  type QueueStreamHandlers,
  type ToastKind,
} from "./create_play_store";
import { errorMessage } from "@/core/api/error_message";
import { useProjectSelection } from "@/core/project";
import { SIGN_OUT_TASKS_MS, resetSession, useSession } from "@/core/session";
import { userRecord } from "@/core/testing/fixtures";
import { toast, useToastStore } from "@/core/toasts";
import { usePlayStore } from "./play_store";

const SERVER_ID = "srv-main";
const ENDPOINT = { host: "203.0.113.7", port: 7777 };

class FakeStream {
  closed = false;
  constructor(
    readonly url: string,
    readonly names: string[],
    private readonly handlers: QueueStreamHandlers,
  ) {}
  emit(name: string, data: unknown) {
    if (!this.closed)
      this.handlers.onEvent(name, typeof data === "string" ? data : JSON.stringify(data));
  }
  fail() {
    if (!this.closed) this.handlers.onError();
  }
  close() {
    this.closed = true;
  }
}

interface Harness {
  store: ReturnType<typeof createPlayStore>;
  toasts: Array<{ kind: ToastKind; title: string; message?: string }>;
  streams: FakeStream[];
  requests: string[];
  /** Paths whose GET has handed its reply to the store. */
  answered: string[];
}

function harness(overrides: Partial<PlayDeps> = {}): Harness {
  const toasts: Harness["toasts"] = [];
  const streams: FakeStream[] = [];
  const requests: string[] = [];
  const answered: string[] = [];
  // Records when a GET's reply has reached the store, after its body was read.
  const get = api.get;
  vi.spyOn(api, "get").mockImplementation((path, options) =>
    get(path, options).finally(() => {
      answered.push(path);
    }),
  );
  server.events.on("request:start", ({ request }) => {
    const url = new URL(request.url);
    requests.push(`${request.method} ${url.pathname.replace(/^\/api/, "")}${url.search}`);
  });
  const store = createPlayStore({
    bridge: () => window.api,
    authToken,
    apiBaseUrl: () => apiBaseUrl,
    openQueueStream: (url, names, handlers) => {
      const stream = new FakeStream(url, names, handlers);
      streams.push(stream);
      return stream;
    },
    toast: (kind, title, message) => toasts.push({ kind, title, message }),
    translate: t,
    errorMessage,
    log: () => {},
    ...overrides,
  });
  return { store, toasts, streams, requests, answered };
}

const queue = (fields: Record<string, unknown>) => ({
  inQueue: true,
  status: "WAITING",
  serverId: SERVER_ID,
  ...fields,
});
const ready = (token: string) => queue({ status: "READY", launchToken: token, position: 1 });

function launches(): string[][] {
  return window
    .__tarnwickStandIn!.calls()
    .filter((call) => call.cmd === "launch_nanos_world")
    .map((call) => call.args.args as string[]);
}

/** A queue status reply that the test hands out one by one. */
function statusReplies(...replies: Record<string, unknown>[]) {
  const pending = [...replies];
  server.use(
    http.get(`${API}/queue/status`, () =>
      HttpResponse.json((pending.length > 1 ? pending.shift() : pending[0]) as never),
    ),
  );
}

function serves(joinReply: Record<string, unknown>) {
  server.use(
    http.post(`${API}/queue/join`, () => HttpResponse.json(joinReply as never)),
    http.get(`${API}/servers/status`, () =>
      HttpResponse.json({ online: true, players: 3, maxPlayers: 64, ping: 9, ...ENDPOINT }),
    ),
  );
}

beforeAll(() => initI18n("fr"));

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
  setAuthToken("tok en/+=");
  await window.api.store.set("gamePath", FAKE_GAME_FOLDER);
});

afterEach(() => {
  server.events.removeAllListeners();
  vi.useRealTimers();
  vi.restoreAllMocks();
  setAuthToken(null);
});

describe("launchGame checks, in order", () => {
  it.each([
    [
      "no game folder",
      { gamePath: "" },
      "error",
      "Installation requise",
      "Configurez le dossier Nanos World dans les paramètres.",
    ],
    [
      "folder without the game",
      { gamePath: "D:\\Elsewhere" },
      "error",
      "Nanos introuvable",
      "Le dossier configuré ne contient pas NanosWorld.exe.",
    ],
    [
      "game already running",
      { running: true },
      "info",
      "Jeu déjà lancé",
      "Nanos World est déjà ouvert.",
    ],
    [
      "no game server",
      { serverId: null },
      "error",
      "Serveur indisponible",
      "Aucun serveur jouable n'est configuré pour ce projet.",
    ],
  ] as const)("%s: toast and no join", async (_name, setup, kind, title, message) => {
    const h = harness();
    if ("gamePath" in setup) await window.api.store.set("gamePath", setup.gamePath);
    if ("running" in setup) window.__tarnwickStandIn!.setGameRunning(true);
    await h.store.getState().launchGame("serverId" in setup ? setup.serverId : SERVER_ID);
    expect(h.toasts).toEqual([{ kind, title, message }]);
    expect(h.requests).toEqual([]);
    expect(h.store.getState().queueState).toEqual({ inQueue: false, status: "IDLE" });
  });

  it.each([
    [
      "the server's message",
      HttpResponse.json({ message: ["File fermée", "pour ce soir"] }, { status: 503 }),
      "File fermée pour ce soir",
    ],
    [
      "the fallback without one",
      HttpResponse.json({}, { status: 500 }),
      "Impossible de rejoindre la file de connexion.",
    ],
    [
      "the fallback on a network failure",
      HttpResponse.error(),
      "Impossible de rejoindre la file de connexion.",
    ],
  ])("a failed join shows %s", async (_name, reply, expected) => {
    server.use(http.post(`${API}/queue/join`, () => reply));
    const h = harness();
    await h.store.getState().launchGame(SERVER_ID);
    expect(h.toasts).toHaveLength(1);
    expect(h.toasts[0]).toMatchObject({ kind: "error", title: "Lancement impossible" });
    expect(h.toasts[0]!.message).toBe(expected);
    expect(h.streams).toEqual([]);
  });
});

describe("Queue watch and launch", () => {
  it("follows the stream with the token in the query and launches on admission", async () => {
    serves(queue({ position: 3, waitingCount: 10 }));
    const h = harness();
    await h.store.getState().launchGame(SERVER_ID);
    expect(h.store.getState().queueState).toMatchObject({
      inQueue: true,
      status: "WAITING",
      position: 3,
      waitingCount: 10,
    });
    expect(h.streams).toHaveLength(1);
    expect(h.streams[0]!.url).toBe(`${API}/queue/stream?token=tok%20en%2F%2B%3D&serverId=srv-main`);
    expect(h.streams[0]!.names).toEqual(["queue"]);

    h.streams[0]!.emit("queue", queue({ position: 1, waitingCount: 10 }));
    await vi.waitFor(() => expect(h.store.getState().queueState.position).toBe(1));
    h.streams[0]!.emit("queue", ready("adm-1"));
    await vi.waitFor(() => expect(launches()).toEqual([["+connect", "203.0.113.7:7777"]]));
    await vi.waitFor(() =>
      expect(h.store.getState().queueState).toEqual({ inQueue: false, status: "IDLE" }),
    );
    expect(h.streams[0]!.closed).toBe(true);
    expect(h.store.getState().serverStatus).toMatchObject(ENDPOINT);
    expect(h.toasts).toEqual([]);
  });

  it("starts the game once when the stream and a poll deliver the same admission", async () => {
    serves(queue({ position: 2 }));
    let releasePoll!: () => void;
    const pollHeld = new Promise<void>((resolve) => (releasePoll = resolve));
    server.use(
      http.get(`${API}/queue/status`, async () => {
        await pollHeld;
        return HttpResponse.json(ready("adm-1"));
      }),
    );
    const h = harness();
    await h.store.getState().launchGame(SERVER_ID);
    const polled = h.store.getState().refreshQueue();
    h.streams[0]!.emit("queue", ready("adm-1"));
    await vi.waitFor(() => expect(launches()).toHaveLength(1));
    releasePoll();
    await polled;
    expect(launches()).toHaveLength(1);
    expect(h.toasts).toEqual([]);
  });

  it("launches at once when the join already admits, without opening a stream", async () => {
    serves(ready("adm-now"));
    const h = harness();
    await h.store.getState().launchGame(SERVER_ID);
    expect(launches()).toEqual([["+connect", "203.0.113.7:7777"]]);
    expect(h.streams).toEqual([]);
  });

  it("falls back to polling every 2000 ms after a stream error and never reopens the stream", async () => {
    serves(queue({ position: 4, waitingCount: 4 }));
    statusReplies(queue({ position: 2, waitingCount: 4 }), ready("adm-poll"));
    const h = harness();
    await h.store.getState().launchGame(SERVER_ID);
    h.streams[0]!.fail();
    expect(h.streams[0]!.closed).toBe(true);

    vi.advanceTimersByTime(2000);
    await vi.waitFor(() => expect(h.store.getState().queueState.position).toBe(2));
    vi.advanceTimersByTime(2000);
    await vi.waitFor(() => expect(launches()).toHaveLength(1));
    expect(h.requests.filter((r) => r.startsWith("GET /queue/status"))).toEqual([
      "GET /queue/status?serverId=srv-main",
      "GET /queue/status?serverId=srv-main",
    ]);
    vi.advanceTimersByTime(6000);
    expect(h.requests.filter((r) => r.startsWith("GET /queue/status"))).toHaveLength(2);
    expect(h.streams).toHaveLength(1);
  });

  it("keeps polling after a failed poll and stops when the server drops the player", async () => {
    serves(queue({ position: 4 }));
    let polls = 0;
    server.use(
      http.get(`${API}/queue/status`, () => {
        polls += 1;
        return polls === 1
          ? HttpResponse.error()
          : HttpResponse.json({ inQueue: false, status: "IDLE" });
      }),
    );
    const h = harness();
    await h.store.getState().launchGame(SERVER_ID);
    h.streams[0]!.fail();
    vi.advanceTimersByTime(2000);
    await vi.waitFor(() => expect(polls).toBe(1));
    vi.advanceTimersByTime(2000);
    await vi.waitFor(() => expect(h.store.getState().queueState.inQueue).toBe(false));
    vi.advanceTimersByTime(10000);
    expect(polls).toBe(2);
  });

  it("answers an event that is not JSON with exactly one poll and stays on the stream", async () => {
    serves(queue({ position: 5 }));
    statusReplies(queue({ position: 4 }));
    const h = harness();
    await h.store.getState().launchGame(SERVER_ID);
    h.streams[0]!.emit("queue", "not json {");
    await vi.waitFor(() => expect(h.store.getState().queueState.position).toBe(4));
    vi.advanceTimersByTime(8000);
    expect(h.requests.filter((r) => r.startsWith("GET /queue/status"))).toHaveLength(1);
    expect(h.streams[0]!.closed).toBe(false);
    // A handled event sets the record before its first wait, so this reads the outcome.
    h.streams[0]!.emit("other", ready("ignored"));
    expect(h.store.getState().queueState).toMatchObject({ status: "WAITING", position: 4 });
  });

  it("polls only, without a stream, when there is no bearer token", async () => {
    setAuthToken(null);
    serves(queue({ position: 2 }));
    statusReplies(ready("adm-anon"));
    const h = harness();
    await h.store.getState().launchGame(SERVER_ID);
    expect(h.streams).toEqual([]);
    vi.advanceTimersByTime(2000);
    await vi.waitFor(() => expect(launches()).toHaveLength(1));
  });

  it("polls when the stream cannot be opened at all", async () => {
    serves(queue({ position: 2 }));
    statusReplies(ready("adm-x"));
    const h = harness({
      openQueueStream: () => {
        throw new Error("no EventSource here");
      },
    });
    await h.store.getState().launchGame(SERVER_ID);
    vi.advanceTimersByTime(2000);
    await vi.waitFor(() => expect(launches()).toHaveLength(1));
  });
});

describe("launch step outcomes", () => {
  const hostRefuses = () =>
    window.__tarnwickStandIn!.handle("launch_nanos_world", () => {
      throw "Impossible de lancer Nanos World: Accès refusé. (os error 5)";
    });

  it("opens the Steam run address when the host cannot start the game, without an error", async () => {
    serves(ready("adm-steam"));
    hostRefuses();
    const h = harness();
    await h.store.getState().launchGame(SERVER_ID);
    expect(window.__tarnwickStandIn!.openedUrls()).toEqual([
      "steam://run/1841660//+connect%20203.0.113.7:7777",
    ]);
    expect(h.toasts).toEqual([]);
    expect(h.store.getState().queueState).toEqual({ inQueue: false, status: "IDLE" });
  });

  it("shows the generic fallback when Steam fails too, and lets the same token launch again", async () => {
    serves(ready("adm-twice"));
    hostRefuses();
    window.__tarnwickStandIn!.handle("shell_open", () => {
      throw "no handler for steam:";
    });
    const h = harness();
    await h.store.getState().launchGame(SERVER_ID);
    expect(h.toasts).toEqual([
      {
        kind: "error",
        title: "Lancement impossible",
        message: "Impossible de lancer Nanos World.",
      },
    ]);
    expect(h.store.getState().queueState).toEqual({ inQueue: false, status: "IDLE" });

    window.__tarnwickStandIn!.handle("launch_nanos_world", () => null);
    await h.store.getState().launchGame(SERVER_ID);
    expect(
      window.__tarnwickStandIn!.calls().filter((c) => c.cmd === "launch_nanos_world"),
    ).toHaveLength(2);
    expect(h.toasts).toHaveLength(1);
  });

  it("ignores an admission whose token already launched, keeping the record", async () => {
    serves(ready("adm-once"));
    const h = harness();
    await h.store.getState().launchGame(SERVER_ID);
    window.__tarnwickStandIn!.setGameRunning(false);
    await h.store.getState().launchGame(SERVER_ID);
    expect(launches()).toHaveLength(1);
    expect(h.store.getState().queueState).toMatchObject({
      inQueue: true,
      status: "READY",
      launchToken: "adm-once",
    });
  });

  it("resets without a message when the game is found running at launch time", async () => {
    serves(queue({ position: 1 }));
    const h = harness();
    await h.store.getState().launchGame(SERVER_ID);
    window.__tarnwickStandIn!.setGameRunning(true);
    h.streams[0]!.emit("queue", ready("adm-run"));
    await vi.waitFor(() => expect(h.store.getState().queueState.status).toBe("IDLE"));
    expect(launches()).toEqual([]);
    expect(h.toasts).toEqual([]);
  });

  it("reports missing server information", async () => {
    server.use(
      http.post(`${API}/queue/join`, () => HttpResponse.json(ready("adm-nohost"))),
      http.get(`${API}/servers/status`, () =>
        HttpResponse.json({ online: true, players: 1, maxPlayers: 10, ping: 1, host: "h" }),
      ),
    );
    const h = harness();
    await h.store.getState().launchGame(SERVER_ID);
    // The address is asked of the server the player queued for, never of the default one.
    expect(h.requests).toEqual([
      "POST /queue/join?serverId=srv-main",
      "GET /servers/status?id=srv-main",
    ]);
    expect(h.toasts).toEqual([
      {
        kind: "error",
        title: "Lancement impossible",
        message: "Impossible de récupérer les informations du serveur.",
      },
    ]);
    expect(launches()).toEqual([]);
  });
});

describe("leaveQueue", () => {
  it("returns to idle and stops the watch even when the request fails", async () => {
    serves(queue({ position: 3 }));
    const h = harness();
    await h.store.getState().launchGame(SERVER_ID);
    server.use(http.delete(`${API}/queue/leave`, () => HttpResponse.error()));
    await expect(h.store.getState().leaveQueue()).rejects.toBeTruthy();
    expect(h.store.getState().queueState).toEqual({ inQueue: false, status: "IDLE" });
    expect(h.streams[0]!.closed).toBe(true);
    expect(h.requests).toContain("DELETE /queue/leave?serverId=srv-main");
  });

  it("ignores a poll answer that arrives after the leave", async () => {
    serves(queue({ position: 3 }));
    let releasePoll!: () => void;
    const held = new Promise<void>((resolve) => (releasePoll = resolve));
    server.use(
      http.get(`${API}/queue/status`, async () => {
        await held;
        return HttpResponse.json(queue({ position: 2 }));
      }),
      http.delete(`${API}/queue/leave`, () => new HttpResponse(null, { status: 204 })),
    );
    const h = harness();
    await h.store.getState().launchGame(SERVER_ID);
    h.streams[0]!.fail();
    vi.advanceTimersByTime(2000);
    await vi.waitFor(() => expect(h.requests).toContain("GET /queue/status?serverId=srv-main"));
    await h.store.getState().leaveQueue();
    releasePoll();
    await vi.waitFor(() => expect(h.answered).toContain("/queue/status"));
    expect(h.store.getState().queueState).toEqual({ inQueue: false, status: "IDLE" });
  });
});

/** A reply the test hands out when it says so. */
function heldReply() {
  let release!: () => void;
  const held = new Promise<void>((resolve) => (release = resolve));
  return { held, release };
}

describe("the queue the player joined", () => {
  const OTHER_SERVER = { id: "srv-other", host: "198.51.100.4", port: 7778 };

  it("connects to the queued server even when the hub has since shown another project's", async () => {
    server.use(
      http.post(`${API}/queue/join`, () => HttpResponse.json(queue({ position: 2 }))),
      http.get(`${API}/servers/status`, ({ request }) => {
        const id = new URL(request.url).searchParams.get("id");
        const endpoint = id === OTHER_SERVER.id ? OTHER_SERVER : ENDPOINT;
        return HttpResponse.json({ online: true, players: 1, maxPlayers: 9, ping: 1, ...endpoint });
      }),
      http.get(`${API}/assets/manifest`, () => HttpResponse.json({ needsUpdate: false })),
    );
    const h = harness();
    await h.store.getState().checkForUpdates(SERVER_ID);
    await h.store.getState().launchGame(SERVER_ID);
    // The player switches project while waiting: the hub checks the other project's server.
    await h.store.getState().checkForUpdates(OTHER_SERVER.id);
    h.streams[0]!.emit("queue", ready("adm-switched"));
    await vi.waitFor(() => expect(launches()).toEqual([["+connect", "203.0.113.7:7777"]]));
    await vi.waitFor(() => expect(h.store.getState().queueState.status).toBe("IDLE"));
    // The hub goes on showing the server of the project it shows.
    expect(h.store.getState().serverStatus).toMatchObject({ host: OTHER_SERVER.host });
  });

  it("starts nothing when the player leaves during the launch", async () => {
    const status = heldReply();
    server.use(
      http.post(`${API}/queue/join`, () => HttpResponse.json(ready("adm-left"))),
      http.get(`${API}/servers/status`, async () => {
        await status.held;
        return HttpResponse.json({ online: true, players: 1, maxPlayers: 9, ping: 1, ...ENDPOINT });
      }),
      http.delete(`${API}/queue/leave`, () => new HttpResponse(null, { status: 204 })),
    );
    const h = harness();
    const launching = h.store.getState().launchGame(SERVER_ID);
    await vi.waitFor(() => expect(h.store.getState().queueState.status).toBe("LAUNCHING"));
    await h.store.getState().leaveQueue();
    status.release();
    await launching;
    expect(launches()).toEqual([]);
    expect(h.requests).toContain("DELETE /queue/leave?serverId=srv-main");
    expect(h.store.getState().queueState).toEqual({ inQueue: false, status: "IDLE" });
    expect(h.toasts).toEqual([]);
  });

  it("sends one poll at a time: a tick that finds one still out sends none", async () => {
    serves(queue({ position: 4 }));
    const poll = heldReply();
    server.use(
      http.get(`${API}/queue/status`, async () => {
        await poll.held;
        return HttpResponse.json(queue({ position: 3 }));
      }),
    );
    const h = harness();
    await h.store.getState().launchGame(SERVER_ID);
    h.streams[0]!.fail();
    const polls = () => h.requests.filter((r) => r.startsWith("GET /queue/status"));
    vi.advanceTimersByTime(2000);
    await vi.waitFor(() => expect(polls()).toHaveLength(1));
    vi.advanceTimersByTime(6000);
    // Nor does a refresh asked meanwhile.
    void h.store.getState().refreshQueue();
    expect(polls()).toHaveLength(1);
    poll.release();
    await vi.waitFor(() => expect(h.store.getState().queueState.position).toBe(3));
    vi.advanceTimersByTime(2000);
    await vi.waitFor(() => expect(polls()).toHaveLength(2));
  });

  it("never moves the place back for an answer older than the one shown", async () => {
    serves(queue({ position: 4 }));
    const poll = heldReply();
    server.use(
      http.get(`${API}/queue/status`, async () => {
        await poll.held;
        return HttpResponse.json(queue({ position: 4 }));
      }),
    );
    const h = harness();
    await h.store.getState().launchGame(SERVER_ID);
    // A poll asked before the stream's newer word answers after it.
    const asked = h.store.getState().refreshQueue();
    await vi.waitFor(() => expect(h.requests).toContain("GET /queue/status?serverId=srv-main"));
    h.streams[0]!.emit("queue", queue({ position: 2 }));
    await vi.waitFor(() => expect(h.store.getState().queueState.position).toBe(2));
    poll.release();
    await asked;
    expect(h.store.getState().queueState.position).toBe(2);
  });
});

describe("the session's end", () => {
  it("closes the queue stream and leaves the queue state idle", async () => {
    serves(queue({ position: 3 }));
    const h = harness();
    await h.store.getState().launchGame(SERVER_ID);
    h.store.getState().endSession();
    expect(h.streams[0]!.closed).toBe(true);
    expect(h.store.getState().queueState).toEqual({ inQueue: false, status: "IDLE" });
  });

  it("stops the polling", async () => {
    serves(queue({ position: 3 }));
    statusReplies(queue({ position: 2 }));
    const h = harness();
    await h.store.getState().launchGame(SERVER_ID);
    h.streams[0]!.fail();
    vi.advanceTimersByTime(2000);
    await vi.waitFor(() => expect(h.store.getState().queueState.position).toBe(2));
    h.store.getState().endSession();
    vi.advanceTimersByTime(10000);
    expect(h.requests.filter((r) => r.startsWith("GET /queue/status"))).toHaveLength(1);
  });

  it.each([
    ["a join that answers a place", queue({ position: 3 })],
    ["a join that answers an admission", ready("adm-late")],
  ])("ignores %s after the end", async (_name, reply) => {
    let releaseJoin!: () => void;
    const held = new Promise<void>((resolve) => (releaseJoin = resolve));
    server.use(
      http.post(`${API}/queue/join`, async () => {
        await held;
        return HttpResponse.json(reply as never);
      }),
      http.get(`${API}/servers/status`, () =>
        HttpResponse.json({ online: true, players: 3, maxPlayers: 64, ping: 9, ...ENDPOINT }),
      ),
    );
    const h = harness();
    const launching = h.store.getState().launchGame(SERVER_ID);
    await vi.waitFor(() => expect(h.requests).toContain("POST /queue/join?serverId=srv-main"));
    h.store.getState().endSession();
    releaseJoin();
    await launching;
    vi.advanceTimersByTime(4000);
    expect(h.streams).toEqual([]);
    expect(launches()).toEqual([]);
    expect(h.requests).toEqual(["POST /queue/join?serverId=srv-main"]);
    expect(h.store.getState().queueState).toEqual({ inQueue: false, status: "IDLE" });
  });
});

describe("signing out", () => {
  const leaves: Array<string | null> = [];

  beforeEach(() => {
    leaves.length = 0;
    useSession.setState({
      user: userRecord(),
      token: "tok en/+=",
      isAuthenticated: true,
      isInitialized: true,
    });
  });
  afterEach(() => {
    resetSession();
    usePlayStore.getState().endSession();
  });

  it("gives the queue place back while the token is still sent, then forgets the account's play state, project choice and messages", async () => {
    serves(queue({ position: 3 }));
    server.use(
      http.delete(`${API}/queue/leave`, ({ request }) => {
        leaves.push(`${new URL(request.url).search} ${request.headers.get("authorization")}`);
        return new HttpResponse(null, { status: 204 });
      }),
    );
    useProjectSelection.getState().hydrate("prj_a");
    await usePlayStore.getState().launchGame(SERVER_ID);
    expect(usePlayStore.getState().queueState.inQueue).toBe(true);
    toast.success("Crédits reçus", "300 Quillets");

    await useSession.getState().logout();
    expect(leaves).toEqual(["?serverId=srv-main Bearer tok en/+="]);
    expect(usePlayStore.getState().queueState).toEqual({ inQueue: false, status: "IDLE" });
    expect(useProjectSelection.getState().selectedProjectId).toBeNull();
    expect(useToastStore.getState().toasts).toEqual([]);
  });

  it("sends nothing for a player who is not queued", async () => {
    const sent: string[] = [];
    server.events.on("request:start", ({ request }) => sent.push(request.method));
    await useSession.getState().logout();
    expect(sent).toEqual([]);
  });

  it.each([
    ["refuses", () => HttpResponse.error()],
    ["never answers", () => new Promise<never>(() => {})],
  ])("signs out all the same when the leave %s", async (_name, reply) => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval"] });
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    serves(queue({ position: 3 }));
    server.use(http.delete(`${API}/queue/leave`, reply));
    await usePlayStore.getState().launchGame(SERVER_ID);
    const signingOut = useSession.getState().logout();
    await vi.advanceTimersByTimeAsync(SIGN_OUT_TASKS_MS);
    await signingOut;
    expect(useSession.getState().token).toBeNull();
    expect(authToken()).toBeNull();
    errors.mockRestore();
  });
});

describe("checkForUpdates and selection", () => {
  it.each([
    ["with a server id", "srv-main", "GET /servers/status?id=srv-main"],
    ["without one", undefined, "GET /servers/status"],
  ])("asks the status %s and warns about new files", async (_name, id, expected) => {
    server.use(
      http.get(`${API}/servers/status`, () =>
        HttpResponse.json({ online: true, players: 7, maxPlayers: 50, ping: 3 }),
      ),
      http.get(`${API}/assets/manifest`, () => HttpResponse.json({ needsUpdate: true })),
    );
    const h = harness();
    const check = h.store.getState().checkForUpdates(id);
    expect(h.store.getState().downloadState).toEqual({ status: "checking", progress: 0 });
    await check;
    expect(h.requests).toContain(expected);
    expect(h.store.getState().serverStatus).toMatchObject({ online: true, players: 7 });
    expect(h.store.getState().downloadState).toEqual({ status: "ready", progress: 100 });
    expect(h.toasts).toEqual([
      {
        kind: "warning",
        title: "Mise à jour des fichiers du jeu",
        message: expect.stringContaining("De nouveaux fichiers"),
      },
    ]);
  });

  it("falls back to the default status and no update when both requests fail", async () => {
    server.use(
      http.get(`${API}/servers/status`, () => HttpResponse.error()),
      http.get(`${API}/assets/manifest`, () => HttpResponse.json({}, { status: 500 })),
    );
    const h = harness();
    await h.store.getState().checkForUpdates("srv-main");
    expect(h.store.getState().serverStatus).toEqual({
      online: false,
      players: 0,
      maxPlayers: 200,
      ping: 0,
    });
    expect(h.store.getState().downloadState).toEqual({ status: "ready", progress: 100 });
    expect(h.toasts).toEqual([]);
  });
});
