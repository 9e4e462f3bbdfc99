import type { PlayHttp } from "./playHttp";

/** POST "/queue/join" with no body; the reply is a queue record. */
export function joinQueue(http: PlayHttp, serverId: string): Promise<unknown> {
  return http.post<unknown>("/queue/join", undefined, { query: { serverId } });
}
