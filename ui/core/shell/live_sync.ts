import type { QueryClient } from "@tanstack/react-query";
import { api } from "../api/client";
import { onAccountChange, useSession } from "../session";
import { sharedKeys } from "../api/query_keys";
import { checkoutTarget, deepLinkRoute } from "./deep_links";
import { startEventStream } from "./event_stream";
import { startHeartbeat } from "./heartbeat";
import { createRefreshTrigger, startRefreshSchedule } from "./refresh_trigger";
import { createSignatureWatch } from "./signature";
import { handleUserEvent } from "./user_events";

/** The part of a data router the shell drives. */
export interface ShellRouter {
  readonly state: { location: { pathname: string; search: string; key: string } };
  navigate(to: string, options?: { replace?: boolean }): Promise<void> | void;
  subscribe(
    listener: (state: { location: { pathname: string; search: string; key: string } }) => void,
  ): () => void;
}

type Session = typeof useSession;

/**
 * Keeps a session in step with the server: the refresh trigger with its timers, the Heartbeat,
 * the user stream (all three only while signed in), the User signature watch and deep-link
 * routing (always). Returns the function that stops everything.
 */
export function startShellSync(
  router: ShellRouter,
  queryClient: QueryClient,
  session: Session = useSession,
): () => void {
  const isActive = () => session.getState().isAuthenticated;
  const pullRefresh = createRefreshTrigger(isActive, () => session.getState().refreshUser());
  const invalidate = (queryKey: readonly unknown[]) =>
    void queryClient.invalidateQueries({ queryKey });

  let live: { token: string; stop(): void } | null = null;
  const startLive = (token: string) => {
    const stopSchedule = startRefreshSchedule(pullRefresh);
    const stopHeartbeat = startHeartbeat(
      () => window.api.app.getVersion(),
      (body) => api.post("/auth/heartbeat", body),
    );
    const stopStream = startEventStream({
      path: "/notifications/events",
      token,
      label: "User stream",
      onEvent: (event, data) => handleUserEvent(event, data, queryClient, pullRefresh),
    });
    pullRefresh();
    return () => {
      stopSchedule();
      stopHeartbeat();
      stopStream();
    };
  };
  const syncLive = () => {
    const { isAuthenticated, token } = session.getState();
    if (isAuthenticated && token) {
      if (live?.token === token) return;
      live?.stop();
      live = { token, stop: startLive(token) };
    } else if (live) {
      live.stop();
      live = null;
    }
  };

  const watchSignature = createSignatureWatch(() => {
    for (const key of [
      sharedKeys.notifications(),
      sharedKeys.shopOverview(),
      sharedKeys.tickets(),
      sharedKeys.recruitment(),
    ]) {
      invalidate(key);
    }
  });
  watchSignature(session.getState().user);

  // Every read belongs to the account that made it: none of them may be shown to the next one,
  // not even while the next account's own reads are on their way.
  const stopForgetting = onAccountChange(() => {
    void queryClient.cancelQueries();
    queryClient.clear();
  }, session);

  const stopSession = session.subscribe((state, previous) => {
    if (state.user !== previous.user) watchSignature(state.user);
    syncLive();
  });

  let lastKey = router.state.location.key;
  const stopRouter = router.subscribe((state) => {
    if (state.location.key === lastKey) return;
    lastKey = state.location.key;
    pullRefresh();
  });

  // A link handed over during start-up waits for the remembered session to be restored: routed
  // before that, the route guard would send it to the sign-in screen and the restore on to the hub.
  const sessionRestored = () =>
    new Promise<void>((resolve) => {
      if (session.getState().isInitialized) return resolve();
      const stop = session.subscribe((state) => {
        if (!state.isInitialized) return;
        stop();
        resolve();
      });
    });

  const stopDeepLinks = window.api.onDeepLink((text) => {
    const parsed = deepLinkRoute(text);
    if (!parsed) return;
    const target = checkoutTarget(parsed.route, parsed.query);
    if (!target) return;
    void (async () => {
      await sessionRestored();
      if (parsed.route === "/boutique/success") {
        invalidate(sharedKeys.shopOverview());
        invalidate(sharedKeys.shopCatalog());
        if (isActive()) await session.getState().refreshUser();
      }
      await router.navigate(target, { replace: true });
    })();
  });

  syncLive();
  return () => {
    stopDeepLinks();
    stopRouter();
    stopSession();
    stopForgetting();
    live?.stop();
    live = null;
  };
}
