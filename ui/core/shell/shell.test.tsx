import { QueryClient } from "@tanstack/react-query";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { http, HttpResponse } from "msw";
import { RouterProvider, useLocation } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { UserRecord } from "../api/records";
import { resetSession, useSession } from "../session";
import { userRecord } from "../testing/fixtures";
import { API, server } from "../testing/server";
import { startShellSync } from "./live_sync";
import { buildRoutes, createShellRouter, type FeatureRoutes } from "./routes";

function Where({ name }: { name: string }) {
  const location = useLocation();
  return <p data-testid="where">{`${name} ${location.pathname}${location.search}`}</p>;
}

const features: FeatureRoutes[] = [
  {
    open: [
      { path: "/auth", element: <Where name="auth" /> },
      { path: "/linking", element: <Where name="linking" /> },
    ],
  },
  {
    guarded: [
      { path: "/hub", element: <Where name="hub" /> },
      { path: "/boutique", element: <Where name="shop" /> },
    ],
  },
  { staff: [{ path: "/staff", element: <Where name="staff" /> }] },
];

const layoutSlots = {
  Frame: ({ children }: { children: React.ReactNode }) => <div data-testid="frame">{children}</div>,
  SignedInLayout: ({ children }: { children: React.ReactNode }) => (
    <main data-testid="layout">{children}</main>
  ),
};

function signIn(user: UserRecord | null = userRecord()) {
  useSession.setState({
    user,
    token: user ? "tok" : null,
    isAuthenticated: user !== null,
    isInitialized: true,
  });
}

function mount(path: string) {
  const router = createShellRouter(buildRoutes(features, layoutSlots), [path]);
  render(<RouterProvider router={router} />);
  return router;
}

beforeEach(() => resetSession());

describe("route guard and staff check", () => {
  it.each([
    { name: "signed out on a guarded route", user: null, path: "/hub", want: "auth /auth" },
    {
      name: "missing Steam link",
      user: userRecord({ steamId: null }),
      path: "/hub",
      want: "linking /linking",
    },
    {
      name: "missing Discord link",
      user: userRecord({ discordId: "" }),
      path: "/boutique",
      want: "linking /linking",
    },
    {
      name: "both links",
      user: userRecord(),
      path: "/boutique?checkout=cancel",
      want: "shop /boutique?checkout=cancel",
    },
    {
      name: "non-staff on /staff",
      user: userRecord({ role: "player" }),
      path: "/staff",
      want: "hub /hub",
    },
    {
      name: "staff on /staff",
      user: userRecord({ role: "moderator" }),
      path: "/staff",
      want: "staff /staff",
    },
    { name: "signed out on /staff", user: null, path: "/staff", want: "auth /auth" },
    { name: "unknown path", user: userRecord(), path: "/nowhere", want: "auth /auth" },
    { name: "open route while signed out", user: null, path: "/linking", want: "linking /linking" },
  ])("$name", async ({ user, path, want }) => {
    signIn(user);
    mount(path);
    expect(await screen.findByTestId("where")).toHaveTextContent(want);
    expect(screen.getByTestId("frame")).toBeInTheDocument();
  });

  it("redirects replace the entry instead of adding one", async () => {
    const router = mount("/hub");
    await screen.findByText("auth /auth");
    expect(router.state.historyAction).toBe("REPLACE");
  });

  it("a role lost on refresh sends the user from /staff to /hub", async () => {
    signIn(userRecord({ role: "ADMIN" }));
    mount("/staff");
    await screen.findByText("staff /staff");
    act(() => useSession.setState({ user: userRecord({ role: "PLAYER" }) }));
    await screen.findByText("hub /hub");
  });
});

describe("a view that fails", () => {
  // React draws a failed view once more before it gives up, so the fault holds until cleared.
  let broken = false;
  function Fragile() {
    if (broken) throw new Error("the view broke");
    return <Where name="fragile" />;
  }
  let chunkFailures = 0;
  const failingChunk: FeatureRoutes = {
    guarded: [
      {
        path: "/tickets",
        lazy: async () => {
          if (chunkFailures > 0) {
            chunkFailures -= 1;
            throw new TypeError("Failed to fetch dynamically imported module");
          }
          return { element: <Where name="tickets" /> };
        },
      },
    ],
  };

  function mountFailing(path: string) {
    const table = [
      ...features,
      { open: [{ path: "/open-fragile", element: <Fragile /> }] },
      { guarded: [{ path: "/fragile", element: <Fragile /> }] },
      failingChunk,
    ];
    const router = createShellRouter(buildRoutes(table, layoutSlots), [path]);
    render(<RouterProvider router={router} />);
    return router;
  }

  it.each([
    ["a guarded view that throws", "/fragile", "fragile /fragile", () => (broken = true), true],
    [
      "an open view that throws",
      "/open-fragile",
      "fragile /open-fragile",
      () => (broken = true),
      false,
    ],
    ["a chunk that fails to load", "/tickets", "tickets /tickets", () => (chunkFailures = 1), true],
  ])(
    "%s keeps the frame, says so in French and logs it; Réessayer draws it again",
    async (_name, path, shown, breakIt, inLayout) => {
      const errors = vi.spyOn(console, "error").mockImplementation(() => {});
      signIn(userRecord());
      breakIt();
      mountFailing(path);
      const failure = await screen.findByTestId("view-error");
      expect(screen.getByTestId("frame")).toContainElement(failure);
      if (inLayout) expect(screen.getByTestId("layout")).toContainElement(failure);
      expect(failure).toHaveTextContent("Cette page n'a pas pu s'afficher");
      expect(
        errors.mock.calls.some(
          ([line, error]) =>
            String(line).includes(path) &&
            error instanceof Error &&
            /broke|Failed/.test(error.message),
        ),
      ).toBe(true);
      broken = false;
      fireEvent.click(screen.getByRole("button", { name: "Réessayer" }));
      expect(await screen.findByTestId("where")).toHaveTextContent(shown);
      expect(screen.queryByTestId("view-error")).not.toBeInTheDocument();
      errors.mockRestore();
    },
  );
});

describe("shell sync", () => {
  let stop: (() => void) | undefined;
  let meCalls = 0;
  let releaseMe: (() => void) | null = null;
  let meUser: UserRecord = userRecord();

  beforeEach(() => {
    meCalls = 0;
    releaseMe = null;
    meUser = userRecord();
    server.use(
      http.get(`${API}/auth/me`, async () => {
        meCalls++;
        await new Promise<void>((resolve) => (releaseMe = resolve));
        return HttpResponse.json(meUser);
      }),
      http.post(`${API}/auth/heartbeat`, () => HttpResponse.json({ ok: true })),
      http.get(
        `${API}/notifications/events`,
        () =>
          new HttpResponse(new ReadableStream(), {
            headers: { "Content-Type": "text/event-stream" },
          }),
      ),
    );
  });
  afterEach(() => {
    stop?.();
    stop = undefined;
    releaseMe?.();
  });

  const finishRefresh = async () => {
    await vi.waitFor(() => expect(releaseMe).not.toBeNull());
    const release = releaseMe!;
    releaseMe = null;
    release();
  };

  function startWith(path: string, client = new QueryClient()) {
    const router = mount(path);
    stop = startShellSync(router, client);
    return { router, client };
  }

  it("refreshes once on sign-in, once per navigation, and not while one is running", async () => {
    const { router } = startWith("/auth");
    act(() => signIn());
    await vi.waitFor(() => expect(meCalls).toBe(1));
    await act(() => router.navigate("/hub"));
    await act(() => router.navigate("/boutique"));
    expect(meCalls).toBe(1);
    await finishRefresh();
    // Navigate until the finished refresh has released the trigger; exactly one more call follows.
    let hop = 0;
    await vi.waitFor(async () => {
      await act(() => router.navigate(hop++ % 2 ? "/boutique" : "/hub"));
      expect(meCalls).toBe(2);
    });
    await finishRefresh();
  });

  it("beats and opens the user stream with the session token, and stops both at sign-out", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    const beats: unknown[] = [];
    const streams: Array<{ authorization: string | null; signal: AbortSignal }> = [];
    server.use(
      http.post(`${API}/auth/heartbeat`, async ({ request }) => {
        beats.push(await request.json());
        return HttpResponse.json({ ok: true });
      }),
      http.get(`${API}/notifications/events`, ({ request }) => {
        streams.push({
          authorization: request.headers.get("authorization"),
          signal: request.signal,
        });
        return new HttpResponse(new ReadableStream(), {
          headers: { "Content-Type": "text/event-stream" },
        });
      }),
    );
    try {
      startWith("/auth");
      act(() => signIn());
      await vi.waitFor(() => expect(beats).toEqual([{ launcherVersion: "1.0.51" }]));
      await vi.waitFor(() =>
        expect(streams.map((stream) => stream.authorization)).toEqual(["Bearer tok"]),
      );
      await finishRefresh();
      // While signed in the Heartbeat goes on.
      vi.advanceTimersByTime(5000);
      await vi.waitFor(() => expect(beats).toHaveLength(2));

      await act(() => useSession.getState().logout());
      await vi.waitFor(() => expect(streams[0]!.signal.aborted).toBe(true));
      vi.advanceTimersByTime(20000);
      expect(beats).toHaveLength(2);
      expect(streams).toHaveLength(1);
    } finally {
      vi.useRealTimers();
    }
  });

  it("a Steam link removed by staff sends the user to /linking and invalidates the four reads; first sign-in none", async () => {
    const client = new QueryClient();
    const invalidate = vi.spyOn(client, "invalidateQueries");
    const { router } = startWith("/auth", client);
    act(() => signIn());
    await act(() => router.navigate("/hub"));
    await screen.findByText("hub /hub");
    expect(invalidate).not.toHaveBeenCalled();
    meUser = userRecord({ steamId: null });
    await finishRefresh();
    await screen.findByText("linking /linking");
    expect(invalidate.mock.calls.map(([filters]) => filters?.queryKey)).toEqual([
      ["notifications"],
      ["shop-overview"],
      ["tickets"],
      ["recruitment"],
    ]);
  });

  it.each([
    ["sign-out", () => useSession.getState().logout()],
    [
      "a sign-in over the session",
      () => useSession.setState({ user: userRecord({ id: "usr_b" }), token: "tok-b" }) as undefined,
    ],
    ["a new token for the session", () => useSession.setState({ token: "tok-2" }) as undefined],
  ])("%s empties the whole Query cache and cancels its reads", async (_name, change) => {
    const client = new QueryClient();
    startWith("/auth", client);
    act(() => signIn());
    // The sign-in's refresh stays unanswered: the single-flight trigger then starts no other, and
    // nothing of this test reaches the next one's handlers late.
    await vi.waitFor(() => expect(releaseMe).not.toBeNull());
    client.setQueryData(["shop-overview"], { balance: 1200 });
    client.setQueryData(["account", "sanctions"], [{ reason: "A's ban" }]);
    let aborted: AbortSignal | null = null;
    void client.prefetchQuery({
      queryKey: ["notifications"],
      queryFn: ({ signal }) => {
        aborted = signal;
        return new Promise(() => {});
      },
    });
    await act(async () => {
      await change();
    });
    expect(client.getQueryCache().getAll()).toEqual([]);
    expect((aborted as AbortSignal | null)?.aborted).toBe(true);
  });

  it("keeps the cache through a refresh of the same account and a first sign-in", async () => {
    const client = new QueryClient();
    startWith("/auth", client);
    client.setQueryData(["site-state"], {});
    act(() => signIn());
    await vi.waitFor(() => expect(releaseMe).not.toBeNull());
    act(() => useSession.setState({ user: userRecord({ username: "renamed" }) }));
    expect(client.getQueryData(["site-state"])).toEqual({});
  });

  it("routes a payment success link after refreshing the user, keeping its query", async () => {
    const client = new QueryClient();
    const invalidate = vi.spyOn(client, "invalidateQueries");
    signIn();
    const { router } = startWith("/hub", client);
    await finishRefresh(); // the refresh of the session becoming active
    act(() =>
      window.__tarnwickStandIn!.emit("deep-link-urls", [
        "tarnwick://boutique/success?session_id=cs_9",
        "::garbage::",
      ]),
    );
    await vi.waitFor(() => expect(meCalls).toBe(2));
    expect(router.state.location.pathname).toBe("/hub");
    await finishRefresh();
    await screen.findByText("shop /boutique?checkout=success&session_id=cs_9");
    expect(invalidate.mock.calls.map(([filters]) => filters?.queryKey)).toEqual([
      ["shop-overview"],
      ["shop-catalog"],
    ]);
  });

  it("a success link handed over before the session is restored is routed once it is", async () => {
    const { router } = startWith("/auth");
    act(() =>
      window.__tarnwickStandIn!.emit("deep-link-urls", [
        "tarnwick://boutique/success?session_id=cs_start",
      ]),
    );
    await new Promise((turn) => setTimeout(turn, 0));
    expect(router.state.location.pathname).toBe("/auth");
    act(() => signIn());
    // The refreshes of the session becoming active and of the payment, in either order.
    await vi.waitFor(() => {
      releaseMe?.();
      releaseMe = null;
      expect(router.state.location.search).toBe("?checkout=success&session_id=cs_start");
    });
    expect(router.state.location.pathname).toBe("/boutique");
    expect(meCalls).toBe(2);
  });

  it("a cancel link while signed out ends on /auth through the guard", async () => {
    useSession.setState({ isInitialized: true });
    const { router } = startWith("/auth");
    const visited: string[] = [];
    router.subscribe((state) => visited.push(state.location.pathname + state.location.search));
    act(() =>
      window.__tarnwickStandIn!.emit("deep-link://new-url", ["tarnwick://boutique/cancel"]),
    );
    await vi.waitFor(() => expect(visited).toEqual(["/boutique?checkout=cancel", "/auth"]));
    expect(screen.getByTestId("where")).toHaveTextContent("auth /auth");
    expect(meCalls).toBe(0);
  });
});
