// Every query key of the shop; reads and invalidations both take them from here.
export const shopKeys = {
  catalog: () => ["shop-catalog"] as const,
  overview: () => ["shop-overview"] as const,
  playerSearch: (text: string) => ["shop-player-search", text] as const,
  notifications: () => ["notifications"] as const,
};
