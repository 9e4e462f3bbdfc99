import type { RouteObject } from "react-router";
import { loadNamespaces, type Namespace } from "@/core/i18n";
import type { FeatureRoutes } from "@/core/shell";

type Group = keyof FeatureRoutes;
export type FeaturePaths = Partial<Record<Group, string[]>>;

export interface LazyFeature {
  /** The feature's routes, each loading the feature's chunk on its first visit. */
  routes: FeatureRoutes;
  /** Loads the chunk and its catalogues now (once), so a later first visit does not wait. */
  load(): Promise<FeatureRoutes>;
}

/**
 * A feature kept out of the first screen's chunk: its paths are known up front, its views come
 * with its routes module and are drawn once its namespaces are in too. A path the module does not
 * declare fails the visit with an error that names it (and the routes test compares both lists).
 */
export function lazyFeature(
  paths: FeaturePaths,
  namespaces: readonly Namespace[],
  importRoutes: () => Promise<FeatureRoutes>,
): LazyFeature {
  let loading: Promise<FeatureRoutes> | null = null;
  const load = () =>
    (loading ??= Promise.all([importRoutes(), loadNamespaces(namespaces)]).then(
      ([routes]) => routes,
      (error: unknown) => {
        loading = null;
        throw error;
      },
    ));
  const route = (group: Group, path: string): RouteObject => ({
    path,
    lazy: async () => {
      const found = (await load())[group]?.find((r) => r.path === path);
      if (!found) throw new Error(`route ${path} is not among the feature's ${group} routes`);
      // Feature routes are a path and a view.
      return { element: found.element };
    },
  });
  const routes: FeatureRoutes = {};
  for (const group of Object.keys(paths) as Group[])
    routes[group] = paths[group]!.map((p) => route(group, p));
  return { routes, load };
}

/** Fetches every lazy feature once the first screen is on, in the browser's idle time. */
export function prefetchAtIdle(features: LazyFeature[], win: Window = window) {
  const idle = (run: () => void) =>
    typeof win.requestIdleCallback === "function"
      ? win.requestIdleCallback(run, { timeout: 2000 })
      : win.setTimeout(run, 200);
  let next = 0;
  const step = () => {
    const feature = features[next++];
    if (!feature) return;
    // One chunk per idle slot, so a click during the prefetch is not held up behind all of them.
    void feature
      .load()
      .catch(() => undefined)
      .finally(() => idle(step));
  };
  idle(step);
}
