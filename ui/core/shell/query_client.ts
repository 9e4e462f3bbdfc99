import { QueryClient } from "@tanstack/react-query";
import { QUERY_RETRY_DELAY_MS, QUERY_STALE_MS } from "./constants";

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
