// Every query key of the recruitment feature; reads and invalidations both take them from here.
export const recruitmentKeys = {
  all: () => ["recruitment"] as const,
  types: (projectId: string | null) => ["recruitment", "types", projectId] as const,
  myApplications: () => ["recruitment", "applications", "me"] as const,
  categories: (typeId: string) => ["recruitment", "categories", typeId] as const,
  form: (typeId: string, categoryId: string | null) =>
    ["recruitment", "form", typeId, categoryId] as const,
  sessions: () => ["recruitment", "sessions"] as const,
  eligibleSessions: (projectId: string) =>
    ["recruitment", "sessions", "eligible", projectId] as const,
  participation: (sessionId: string) =>
    ["recruitment", "sessions", sessionId, "my-participation"] as const,
};
