/** The route of a deep link: "/" + host + path with runs of "/" squeezed, and its query. */
export function deepLinkRoute(text: string): { route: string; query: string } | null {
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return null;
  }
  return {
    route: `/${url.host}${url.pathname}`.replace(/\/{2,}/g, "/"),
    query: url.search.replace(/^\?/, ""),
  };
}

/** Where a payment link leads, or null for a link that is not the shell's business. */
export function checkoutTarget(route: string, query: string): string | null {
  if (route === "/boutique/success") return `/boutique?checkout=success${query ? `&${query}` : ""}`;
  if (route === "/boutique/cancel") return "/boutique?checkout=cancel";
  return null;
}
