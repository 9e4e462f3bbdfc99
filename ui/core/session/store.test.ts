import { http, HttpResponse } from "msw";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { authToken } from "../api/client";
import type { UserRecord } from "../api/records";
import { userRecord } from "../testing/fixtures";
import { currentLanguage, i18n, initI18n, LOCALE_STORAGE_KEY } from "../i18n";
import { API, server } from "../testing/server";
import { resetSession, useSession } from "./store";

const standIn = () => window.__tarnwickStandIn!;

beforeAll(() => initI18n("fr"));
beforeEach(() => {
  resetSession();
  void i18n.changeLanguage("fr");
});
afterEach(() => vi.restoreAllMocks());

describe("initialize", () => {
  it.each([
    {
      name: "no stored token",
      token: undefined,
      reply: null,
      want: { isAuthenticated: false, stored: undefined, sent: null },
    },
    {
      name: "an empty token",
      token: "",
      reply: null,
      want: { isAuthenticated: false, stored: "", sent: null },
    },
    {
      name: "a valid token",
      token: "t1",
      reply: 200,
      want: { isAuthenticated: true, stored: "t1", sent: "t1" },
    },
    {
      name: "a refused token",
      token: "t1",
      reply: 401,
      want: { isAuthenticated: false, stored: undefined, sent: null },
    },
    {
      name: "an unreachable server",
      token: "t1",
      reply: "offline",
      want: { isAuthenticated: false, stored: "t1", sent: "t1" },
    },
    {
      name: "a server error",
      token: "t1",
      reply: 500,
      want: { isAuthenticated: false, stored: "t1", sent: "t1" },
    },
  ] as const)("with $name", async ({ token, reply, want }) => {
    if (token !== undefined) await window.api.store.set("authToken", token);
    server.use(
      http.get(`${API}/auth/me`, () => {
        if (reply === "offline") return HttpResponse.error();
        if (reply === 200) return HttpResponse.json(userRecord());
        return HttpResponse.json({ message: "no" }, { status: reply ?? 500 });
      }),
    );
    await useSession.getState().initialize();
    const state = useSession.getState();
    expect(state.isInitialized).toBe(true);
    expect(state.isAuthenticated).toBe(want.isAuthenticated);
    expect(state.user?.id).toBe(want.isAuthenticated ? "u1" : undefined);
    expect(state.token).toBe(want.isAuthenticated ? token : null);
    expect(await window.api.store.get("authToken")).toBe(want.stored);
    expect(authToken()).toBe(want.sent);
  });

  it("applies the account's language and publishes the session in one change", async () => {
    await window.api.store.set("authToken", "t1");
    server.use(http.get(`${API}/auth/me`, () => HttpResponse.json(userRecord({ locale: "en" }))));
    const seen: Array<[boolean, boolean]> = [];
    const unsubscribe = useSession.subscribe((state) =>
      seen.push([state.user !== null, state.isAuthenticated]),
    );
    await useSession.getState().initialize();
    unsubscribe();
    expect(seen).toEqual([[true, true]]);
    expect(currentLanguage()).toBe("en");
    expect(window.localStorage.getItem(LOCALE_STORAGE_KEY)).toBe("en");
  });
});

describe("initialize overtaken by a sign-in", () => {
  it.each([
    { reply: 200, name: "the old token still valid" },
    { reply: 401, name: "the old token refused" },
  ])("keeps the new session when $name", async ({ reply }) => {
    await window.api.store.set("authToken", "old");
    let answer!: () => void;
    server.use(
      http.get(`${API}/auth/me`, async () => {
        await new Promise<void>((resolve) => (answer = resolve));
        return reply === 200
          ? HttpResponse.json(userRecord({ id: "old-user" }))
          : HttpResponse.json({ message: "x" }, { status: 401 });
      }),
      http.post(`${API}/auth/login`, () =>
        HttpResponse.json({ token: "fresh", user: userRecord() }),
      ),
    );
    const starting = useSession.getState().initialize();
    await vi.waitFor(() => expect(answer).toBeDefined());
    await useSession.getState().login("ada@example.test", "pw", true);
    answer();
    await starting;
    expect(useSession.getState()).toMatchObject({
      token: "fresh",
      isAuthenticated: true,
      isInitialized: true,
      user: { id: "u1" },
    });
    expect(await window.api.store.get("authToken")).toBe("fresh");
    expect(authToken()).toBe("fresh");
  });
});

describe("login", () => {
  const signIn = (user: UserRecord = userRecord()) =>
    server.use(
      http.post(`${API}/auth/login`, async ({ request }) => {
        const body = (await request.json()) as { email: string; password: string };
        if (body.password !== "right")
          return HttpResponse.json({ message: "Identifiants invalides" }, { status: 401 });
        return HttpResponse.json({ token: "fresh", user });
      }),
    );

  it.each([
    { remember: true, stored: "fresh" },
    { remember: false, stored: undefined },
  ])(
    "remember $remember leaves authToken = $stored, even over an older one",
    async ({ remember, stored }) => {
      signIn();
      await window.api.store.set("authToken", "older");
      await useSession.getState().login("ada@example.test", "right", remember);
      expect(await window.api.store.get("authToken")).toBe(stored);
      expect(useSession.getState()).toMatchObject({
        token: "fresh",
        isAuthenticated: true,
        user: { id: "u1" },
      });
      expect(authToken()).toBe("fresh");
    },
  );

  it("switches an English interface to French for an account without language", async () => {
    signIn(userRecord({ locale: null }));
    await i18n.changeLanguage("en");
    await useSession.getState().login("ada@example.test", "right");
    expect([currentLanguage(), window.localStorage.getItem(LOCALE_STORAGE_KEY)]).toEqual([
      "fr",
      "fr",
    ]);
  });

  it("a refused sign-in changes nothing and reaches the caller; the stored token survives", async () => {
    signIn();
    await window.api.store.set("authToken", "older");
    await expect(useSession.getState().login("ada@example.test", "wrong")).rejects.toMatchObject({
      status: 401,
    });
    expect(useSession.getState().isAuthenticated).toBe(false);
    expect(await window.api.store.get("authToken")).toBe("older");
  });

  it.each([
    {
      name: "no folder known: the detected one is stored",
      known: undefined,
      found: "C:\\Games\\NanosWorld",
      want: "C:\\Games\\NanosWorld",
      detects: true,
    },
    {
      name: "a folder known: left alone, no detection",
      known: "D:\\Nanos",
      found: "C:\\Games\\NanosWorld",
      want: "D:\\Nanos",
      detects: false,
    },
    {
      name: "the game not installed: nothing stored",
      known: undefined,
      found: null,
      want: undefined,
      detects: true,
    },
  ])("game folder: $name", async ({ known, found, want, detects }) => {
    signIn();
    if (known) await window.api.store.set("gamePath", known);
    standIn().setGameFolder(found);
    await useSession.getState().login("ada@example.test", "right");
    expect(await window.api.store.get("gamePath")).toBe(want);
    expect(
      standIn()
        .calls()
        .some((call) => call.cmd === "find_nanos_world"),
    ).toBe(detects);
  });

  it("a failing detection is logged and the sign-in still succeeds", async () => {
    signIn();
    standIn().handle("find_nanos_world", () => {
      throw "task list unavailable";
    });
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    await useSession.getState().login("ada@example.test", "right");
    expect(useSession.getState().isAuthenticated).toBe(true);
    expect(log).toHaveBeenCalledWith("Nanos World auto-detect failed:", "task list unavailable");
  });
});

describe("register, logout, refresh, linking, language", () => {
  it("register always remembers, changes no language and detects nothing", async () => {
    server.use(
      http.post(`${API}/auth/register`, () =>
        HttpResponse.json({ token: "reg", user: userRecord({ locale: "en" }) }),
      ),
    );
    await useSession.getState().register("Ada", "ada@example.test", "pw");
    expect(await window.api.store.get("authToken")).toBe("reg");
    expect(currentLanguage()).toBe("fr");
    expect(
      standIn()
        .calls()
        .some((call) => call.cmd === "find_nanos_world"),
    ).toBe(false);
    expect(useSession.getState().isAuthenticated).toBe(true);
  });

  it("logout forgets the token but stays initialized", async () => {
    useSession.setState({
      user: userRecord(),
      token: "t",
      isAuthenticated: true,
      isInitialized: true,
    });
    await window.api.store.set("authToken", "t");
    await useSession.getState().logout();
    expect(useSession.getState()).toMatchObject({
      user: null,
      token: null,
      isAuthenticated: false,
      isInitialized: true,
    });
    expect(await window.api.store.get("authToken")).toBeUndefined();
  });

  it.each([
    { status: 200, want: { username: "Ada Lovelace", isAuthenticated: true } },
    { status: 500, want: { username: "Ada", isAuthenticated: true } },
    { status: 401, want: { username: undefined, isAuthenticated: false } },
  ])("refreshUser meeting $status", async ({ status, want }) => {
    useSession.setState({
      user: userRecord(),
      token: "t",
      isAuthenticated: true,
      isInitialized: true,
    });
    server.use(
      http.get(`${API}/auth/me`, () =>
        status === 200
          ? HttpResponse.json(userRecord({ username: "Ada Lovelace" }))
          : HttpResponse.json({ message: "x" }, { status }),
      ),
    );
    await useSession.getState().refreshUser();
    expect(useSession.getState().user?.username).toBe(want.username);
    expect(useSession.getState().isAuthenticated).toBe(want.isAuthenticated);
  });

  it("drops a refresh reply that arrives after sign-out", async () => {
    useSession.setState({
      user: userRecord(),
      token: "t",
      isAuthenticated: true,
      isInitialized: true,
    });
    let answer!: () => void;
    server.use(
      http.get(`${API}/auth/me`, async () => {
        await new Promise<void>((resolve) => (answer = resolve));
        return HttpResponse.json(userRecord({ locale: "en" }));
      }),
    );
    const refreshing = useSession.getState().refreshUser();
    await vi.waitFor(() => expect(answer).toBeDefined());
    await useSession.getState().logout();
    answer();
    await refreshing;
    expect(useSession.getState()).toMatchObject({ user: null, isAuthenticated: false });
    expect(currentLanguage()).toBe("fr");
  });

  it.each([
    { user: null, action: "linkDiscord", want: `${API}/auth/discord?state=` },
    {
      user: userRecord({ id: "u 7" }),
      action: "linkSteam",
      want: `${API}/auth/steam?state=u%207`,
    },
  ] as const)("$action opens the linking page", async ({ user, action, want }) => {
    useSession.setState({ user });
    await useSession.getState()[action]();
    expect(standIn().openedUrls()).toEqual([want]);
  });

  it("updateLocale applies only on success and copies the User record", async () => {
    let fail = true;
    server.use(
      http.patch(`${API}/auth/me/locale`, () =>
        fail
          ? HttpResponse.json({ message: "x" }, { status: 500 })
          : HttpResponse.json({ ok: true }),
      ),
    );
    const before = userRecord();
    useSession.setState({ user: before, token: "t", isAuthenticated: true });
    await expect(useSession.getState().updateLocale("en")).rejects.toMatchObject({ status: 500 });
    expect([
      currentLanguage(),
      window.localStorage.getItem(LOCALE_STORAGE_KEY),
      useSession.getState().user,
    ]).toEqual(["fr", null, before]);
    fail = false;
    await useSession.getState().updateLocale("en");
    expect(currentLanguage()).toBe("en");
    expect(useSession.getState().user).toEqual({ ...before, locale: "en" });
    expect(before.locale).toBe("fr");
    useSession.setState({ user: null });
    await useSession.getState().updateLocale("fr");
    expect([currentLanguage(), useSession.getState().user]).toEqual(["fr", null]);
  });
});
