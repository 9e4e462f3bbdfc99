import { api } from "@/core/api/client";

/** POST "/queue/join" with no body; the reply is a queue record. */
export async function joinQueue(serverId: string): Promise<unknown> {
  const { data } = await api.post<unknown>("/queue/join", undefined, { query: { serverId } });
  return data;
}
