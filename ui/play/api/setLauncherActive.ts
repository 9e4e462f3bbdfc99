import type { PlayHttp } from "./playHttp";

/** PATCH "/projects/launcher-active": the server remembers the player's project. */
export async function setLauncherActive(http: PlayHttp, projectId: string): Promise<void> {
  await http.patch("/projects/launcher-active", { projectId });
}
