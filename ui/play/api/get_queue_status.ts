import { api } from "@/core/api/client";

export async function getQueueStatus(serverId: string): Promise<unknown> {
  const { data } = await api.get<unknown>("/queue/status", { query: { serverId } });
  return data;
}
