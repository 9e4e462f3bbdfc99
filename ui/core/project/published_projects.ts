import { queryOptions, useQuery } from "@tanstack/react-query";
import { api } from "../api/client";
import { sharedKeys } from "../api/query_keys";
import type { LauncherActiveProject, ProjectRecord } from "../api/records";
import { choiceMark, useProjectSelection } from "./selection";

export const PUBLISHED_PROJECTS_PERIOD_MS = 5000;

/**
 * The published list, and the selection that goes with it: the server's remembered project wins
 * over a local choice it never recorded, because this runs again on every refetch.
 */
export async function getPublishedProjects(
  signal?: AbortSignal,
  hydrate: (projectId: string, since: number) => void = (id, since) =>
    useProjectSelection.getState().hydrate(id, since),
): Promise<ProjectRecord[]> {
  const since = choiceMark();
  const [published, active] = await Promise.all([
    api.get<ProjectRecord[]>("/projects/published", { signal }),
    api.get<LauncherActiveProject | null>("/projects/launcher-active", { signal }),
  ]);
  const projects = Array.isArray(published.data) ? published.data : [];
  const activeId = active.data?.projectId;
  const chosen = projects.find((project) => project.id === activeId)?.id ?? projects[0]?.id;
  if (chosen !== undefined) hydrate(chosen, since);
  return projects;
}

export const publishedProjectsQuery = () =>
  queryOptions({
    queryKey: sharedKeys.publishedProjects(),
    queryFn: ({ signal }) => getPublishedProjects(signal),
    staleTime: PUBLISHED_PROJECTS_PERIOD_MS,
    refetchInterval: PUBLISHED_PROJECTS_PERIOD_MS,
  });

export function usePublishedProjects() {
  return useQuery(publishedProjectsQuery());
}
