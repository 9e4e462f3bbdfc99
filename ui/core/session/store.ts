import { replaceEqualDeep } from "@tanstack/react-query";
import { create } from "zustand";
import { api, isApiError, setAuthToken } from "../api/client";
import { apiBaseUrl } from "../api/config";
import type { AuthReply, UserRecord } from "../api/records";
import { applyLanguage } from "../i18n";

const TOKEN_KEY = "authToken";
const GAME_PATH_KEY = "gamePath";

export interface SessionState {
  user: UserRecord | null;
  token: string | null;
  isAuthenticated: boolean;
  isInitialized: boolean;
}

export interface SessionActions {
  initialize(): Promise<void>;
  login(email: string, password: string, remember?: boolean): Promise<void>;
  register(username: string, email: string, password: string): Promise<void>;
  logout(): Promise<void>;
  refreshUser(): Promise<void>;
  linkDiscord(): Promise<void>;
  linkSteam(): Promise<void>;
  updateLocale(locale: "fr" | "en"): Promise<void>;
}

export type SessionStore = SessionState & SessionActions;

export const initialSessionState: SessionState = {
  user: null,
  token: null,
  isAuthenticated: false,
  isInitialized: false,
};

/** Best effort after a sign-in: remember where the game lives when nobody has said so yet. */
async function detectGameFolder(): Promise<void> {
  try {
    const known = await window.api.store.get<string>(GAME_PATH_KEY);
    if (known) return;
    const found = await window.api.game.findNanosWorld();
    if (found) await window.api.store.set(GAME_PATH_KEY, found);
  } catch (error) {
    console.error("Nanos World auto-detect failed:", error);
  }
}

/** How long sign-out waits for the work it runs first before it drops the token anyway. */
export const SIGN_OUT_TASKS_MS = 3000;

const signOutTasks = new Set<() => Promise<unknown>>();

/**
 * Registers work that needs the session one last time at sign-out (telling the server the player
 * is gone), run while the token is still sent. Best effort: a failure or a slow answer never holds
 * the sign-out longer than `SIGN_OUT_TASKS_MS`. Returns the function that unregisters it.
 */
export function beforeSignOut(task: () => Promise<unknown>): () => void {
  signOutTasks.add(task);
  return () => signOutTasks.delete(task);
}

async function runSignOutTasks(): Promise<void> {
  if (signOutTasks.size === 0) return;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const bound = new Promise<void>((resolve) => (timer = setTimeout(resolve, SIGN_OUT_TASKS_MS)));
  const tasks = [...signOutTasks].map((task) =>
    Promise.resolve()
      .then(task)
      .catch((error: unknown) => console.error("A sign-out step failed:", error)),
  );
  await Promise.race([Promise.all(tasks), bound]);
  clearTimeout(timer);
}

function linkUrl(provider: "discord" | "steam", user: UserRecord | null): string {
  return `${apiBaseUrl.replace(/\/+$/, "")}/auth/${provider}?state=${encodeURIComponent(user?.id ?? "")}`;
}

/**
 * Who is signed in. It alone writes "authToken" (apart from the 401 rule) and sets the client's
 * `Authorization` header; every change is one `set`, so observers never see half a sign-in.
 */
export const useSession = create<SessionStore>()((set, get) => ({
  ...initialSessionState,

  async initialize() {
    let token: unknown;
    try {
      token = await window.api.store.get<string>(TOKEN_KEY);
    } catch {
      set({ isInitialized: true });
      return;
    }
    if (typeof token !== "string" || token === "") {
      set({ isInitialized: true });
      return;
    }
    setAuthToken(token);
    // A sign-in from the screen may finish while this runs; its session then stands, whatever
    // the stored token turns out to be worth.
    const overtaken = () => get().isAuthenticated;
    try {
      const { data: user } = await api.get<UserRecord>("/auth/me");
      if (overtaken()) {
        set({ isInitialized: true });
        return;
      }
      applyLanguage(user.locale ?? "fr");
      set({ user, token, isAuthenticated: true, isInitialized: true });
    } catch (error) {
      if (overtaken()) {
        set({ isInitialized: true });
      } else if (isApiError(error) && error.status === 401) {
        await window.api.store.delete(TOKEN_KEY).catch(() => {});
        setAuthToken(null);
        set({ user: null, token: null, isAuthenticated: false, isInitialized: true });
      } else {
        // Unreachable for now: keep the token for the next start, nobody is signed in this run.
        set({ isInitialized: true });
      }
    }
  },

  async login(email, password, remember = true) {
    const { data } = await api.post<AuthReply>("/auth/login", { email, password });
    setAuthToken(data.token);
    if (remember) await window.api.store.set(TOKEN_KEY, data.token);
    else await window.api.store.delete(TOKEN_KEY);
    applyLanguage(data.user.locale ?? "fr");
    set({ user: data.user, token: data.token, isAuthenticated: true });
    await detectGameFolder();
  },

  async register(username, email, password) {
    const { data } = await api.post<AuthReply>("/auth/register", { username, email, password });
    setAuthToken(data.token);
    await window.api.store.set(TOKEN_KEY, data.token);
    set({ user: data.user, token: data.token, isAuthenticated: true });
  },

  async logout() {
    await runSignOutTasks();
    try {
      await window.api.store.delete(TOKEN_KEY);
    } catch (error) {
      // Still end the session in memory; the next start meets the stale token and re-checks it.
      console.error("Could not delete the stored session token:", error);
    }
    setAuthToken(null);
    set({ user: null, token: null, isAuthenticated: false });
  },

  async refreshUser() {
    // A reply for a session that has since ended or been replaced is not this session's user.
    const asked = get().token;
    try {
      const { data: user } = await api.get<UserRecord>("/auth/me");
      if (get().token !== asked) return;
      applyLanguage(user.locale ?? "fr");
      // Most refreshes bring the same record: keeping the held object (and every unchanged part
      // of it) spares each subscriber a render per tick.
      const kept = replaceEqualDeep(get().user, user);
      if (kept !== get().user) set({ user: kept });
    } catch (error) {
      if (isApiError(error) && error.status === 401 && get().token === asked) await get().logout();
    }
  },

  async linkDiscord() {
    await window.api.shell.openExternal(linkUrl("discord", get().user)).catch(() => {});
  },

  async linkSteam() {
    await window.api.shell.openExternal(linkUrl("steam", get().user)).catch(() => {});
  },

  async updateLocale(locale) {
    await api.patch("/auth/me/locale", { locale });
    applyLanguage(locale);
    const user = get().user;
    if (user) set({ user: { ...user, locale } });
  },
}));

/** Back to the start state; for tests, which share one module instance. */
export function resetSession(): void {
  setAuthToken(null);
  useSession.setState(initialSessionState);
}
