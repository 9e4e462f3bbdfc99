import type { PlayHttp } from "./playHttp";

export async function leaveQueue(http: PlayHttp, serverId: string): Promise<void> {
  await http.delete("/queue/leave", { query: { serverId } });
}
