/** Every query key of the play feature; reads and invalidations both take them from here. */
export const playKeys = {
  publishedProjects: () => ["projects", "published"] as const,
  siteState: () => ["site-state"] as const,
  patchNotes: (projectId: string | null) => ["patchnotes", projectId] as const,
  rules: (projectId: string | null) => ["rules", projectId] as const,
};
