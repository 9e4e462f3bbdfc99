import type { PlayHttp } from "./playHttp";

/** GET "/servers/status", for one game server or, without an id, the server's default one. */
export function getServerStatus(http: PlayHttp, gameServerId?: string | null): Promise<unknown> {
  return http.get<unknown>(
    "/servers/status",
    gameServerId ? { query: { id: gameServerId } } : undefined,
  );
}
