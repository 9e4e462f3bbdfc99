import type { ProjectRecord } from "@/core/api/records";
import { usePublishedProjects } from "./api/get_published_projects";
import { shownProject } from "./model/play_gate";
import type { PlayState } from "./store/create_play_store";
import { usePlayStore } from "./store/play_store";

export { usePlayStore } from "./store/play_store";
export type { PlayState } from "./store/create_play_store";
export { usePublishedProjects, publishedProjectsQuery } from "./api/get_published_projects";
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
