import type { PlayHttp } from "./playHttp";

export function getQueueStatus(http: PlayHttp, serverId: string): Promise<unknown> {
  return http.get<unknown>("/queue/status", { query: { serverId } });
}
