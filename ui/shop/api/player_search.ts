import { useQuery } from "@tanstack/react-query";
import { api } from "@/core/api/client";
import type { PlayerSearchResult } from "@/core/api/records";
import { playerSearchPath, shouldSearchRecipient } from "../model/gift";
import { shopKeys } from "./keys";

export const PLAYER_SEARCH_FRESH_MS = 30_000;

export async function searchPlayers(
  text: string,
  signal?: AbortSignal,
): Promise<PlayerSearchResult[]> {
  const { data } = await api.get<PlayerSearchResult[]>(playerSearchPath(text), { signal });
  return Array.isArray(data) ? data : [];
}

/** Every new text searches at once (no debounce); a text searched in the last 30 s is answered from the cache. */
export function usePlayerSearch(text: string, active: boolean) {
  return useQuery({
    queryKey: shopKeys.playerSearch(text),
    queryFn: ({ signal }) => searchPlayers(text, signal),
    enabled: active && shouldSearchRecipient(text),
    staleTime: PLAYER_SEARCH_FRESH_MS,
  });
}
