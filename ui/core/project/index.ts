export { publishedProjectsQuery, usePublishedProjects } from "./published_projects";
export { useProjectSelection, type ProjectSelection } from "./selection";
export { shownProject, useShownProject } from "./shown_project";
