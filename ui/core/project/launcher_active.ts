import { api } from "../api/client";

/** PATCH "/projects/launcher-active": the server remembers the player's project. */
export async function setLauncherActive(projectId: string): Promise<void> {
  await api.patch("/projects/launcher-active", { projectId });
}
