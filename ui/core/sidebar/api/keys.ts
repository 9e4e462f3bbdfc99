/** The Query cache keys the signed-in layout reads. */
export const sidebarKeys = {
  notifications: () => ["notifications"] as const,
  shopOverview: () => ["shop-overview"] as const,
};
