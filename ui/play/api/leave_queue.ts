import { api } from "@/core/api/client";

export async function leaveQueue(serverId: string): Promise<void> {
  await api.delete("/queue/leave", { query: { serverId } });
}
