import type { ProjectRecord } from "../core/api/records";
import { usePublishedProjects } from "./api/getPublishedProjects";
import { shownProject } from "./model/playGate";
import type { PlayState } from "./store/createPlayStore";
import { usePlayStore } from "./store/playStore";

export { usePlayStore } from "./store/playStore";
export type { PlayState } from "./store/createPlayStore";
export { usePublishedProjects, publishedProjectsQuery } from "./api/getPublishedProjects";
export { playKeys } from "./api/keys";
export { LightMarkup } from "./markup/LightMarkup";

export const selectSelectedProjectId = (state: PlayState) => state.selectedProjectId;

/**
 * The project the launcher is showing: the selected one, else the first published one, else null
 * (also while the list has not loaded). The sidebar, settings, tickets and recruitment read this.
 */
export function useSelectedProject(): ProjectRecord | null {
  const { data } = usePublishedProjects();
  const selectedProjectId = usePlayStore(selectSelectedProjectId);
  return shownProject(data ?? [], selectedProjectId);
}
