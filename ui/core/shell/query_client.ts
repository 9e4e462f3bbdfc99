import { QueryClient, timeoutManager } from "@tanstack/react-query";
import { clearCadenceInterval, setCadenceInterval, type CadenceTimer } from "./cadence";
import { QUERY_RETRY_DELAY_MS, QUERY_STALE_MS } from "./constants";

// The reads' refetch intervals run on the shell's shared beats, with the Heartbeat; their
// one-off timers (stale times, retries) stay the page's own.
timeoutManager.setTimeoutProvider<ReturnType<typeof setTimeout> | CadenceTimer>({
  setTimeout: (callback, delay) => setTimeout(callback, delay),
  clearTimeout: (id) => clearTimeout(id as ReturnType<typeof setTimeout> | undefined),
  setInterval: (callback, delay) => setCadenceInterval(callback, delay),
  clearInterval: (id) => clearCadenceInterval(id as CadenceTimer | undefined),
});

/**
 * The Query cache: one retry a second after a failure, 30 s stale time, fetched again when the
 * interface becomes visible and when the network comes back. Writes are plain requests.
 */
export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: {
        retry: 1,
        retryDelay: QUERY_RETRY_DELAY_MS,
        staleTime: QUERY_STALE_MS,
        refetchOnWindowFocus: true,
        refetchOnReconnect: true,
        refetchIntervalInBackground: false,
      },
      mutations: { retry: 0 },
    },
  });
}
