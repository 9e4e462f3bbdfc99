import { sharedKeys } from "@/core/api/query_keys";

// Every query key of the recruitment feature; reads and invalidations both take them from here.
export const recruitmentKeys = {
  all: sharedKeys.recruitment,
  types: (projectId: string | null) => [...sharedKeys.recruitment(), "types", projectId] as const,
  myApplications: () => [...sharedKeys.recruitment(), "applications", "me"] as const,
  categories: (typeId: string) => [...sharedKeys.recruitment(), "categories", typeId] as const,
  form: (typeId: string, categoryId: string | null) =>
    [...sharedKeys.recruitment(), "form", typeId, categoryId] as const,
  sessions: () => [...sharedKeys.recruitment(), "sessions"] as const,
  eligibleSessions: (projectId: string) =>
    [...sharedKeys.recruitment(), "sessions", "eligible", projectId] as const,
  participation: (sessionId: string) =>
    [...sharedKeys.recruitment(), "sessions", sessionId, "my-participation"] as const,
};
