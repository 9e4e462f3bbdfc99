import { sharedKeys } from "@/core/api/query_keys";

/** Every query key of the play feature; reads and invalidations both take them from here. */
export const playKeys = {
  siteState: sharedKeys.siteState,
  patchNotes: (projectId: string | null) => ["patchnotes", projectId] as const,
  rules: (projectId: string | null) => ["rules", projectId] as const,
};
