import type { ProjectRecord } from "../api/records";
import { usePublishedProjects } from "./published_projects";
import { useProjectSelection } from "./selection";

/** The shown project: the selected one, else the first published one. */
export function shownProject<P extends { id: string }>(
  projects: readonly P[],
  selectedProjectId: string | null,
): P | null {
  return projects.find((p) => p.id === selectedProjectId) ?? projects[0] ?? null;
}

/**
 * The project the launcher is showing: the selected one, else the first published one, else null
 * (also while the list has not loaded). The hub, sidebar, settings, tickets and recruitment read this.
 */
export function useShownProject(): ProjectRecord | null {
  const { data } = usePublishedProjects();
  const selectedProjectId = useProjectSelection((state) => state.selectedProjectId);
  return shownProject(data ?? [], selectedProjectId);
}
