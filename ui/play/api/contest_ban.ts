import { api } from "@/core/api/client";

/** The one-time appeal of a permanent ban; the server opens a ticket for the staff. */
export async function contestBan(): Promise<void> {
  await api.post("/auth/contest-ban");
}
