/**
 * The Query cache keys read or invalidated in more than one layer (the shell, the sidebar and a
 * feature). Declared here once; each feature's keys module builds its own keys on these.
 */
export const sharedKeys = {
  notifications: () => ["notifications"] as const,
  shopOverview: () => ["shop-overview"] as const,
  shopCatalog: () => ["shop-catalog"] as const,
  siteState: () => ["site-state"] as const,
  publishedProjects: () => ["projects", "published"] as const,
  /** Prefix of every recruitment read. */
  recruitment: () => ["recruitment"] as const,
  /** Prefix of every ticket list. */
  tickets: () => ["tickets"] as const,
};
