// Every query key of the accounts feature; reads and invalidations both take them from here.
export const accountsKeys = {
  mySanctions: () => ["my-sanctions"] as const,
};
