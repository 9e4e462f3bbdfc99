import { api } from "@/core/api/client";

/** GET "/servers/status", for one game server or, without an id, the server's default one. */
export async function getServerStatus(gameServerId?: string | null): Promise<unknown> {
  const { data } = await api.get<unknown>(
    "/servers/status",
    gameServerId ? { query: { id: gameServerId } } : undefined,
  );
  return data;
}
