import { describe, expect, test, vi } from "vitest";
import type { RouteObject } from "react-router";
import type { Namespace } from "@/core/i18n";
import type { FeatureRoutes } from "@/core/shell";
import { lazyFeature, prefetchAtIdle } from "./lazy_feature";
import { lazyFeatures } from "./routes";

const paths = (routes: FeatureRoutes) =>
  Object.fromEntries(
    Object.entries(routes).map(([group, list]) => [
      group,
      (list as RouteObject[]).map((r) => r.path),
    ]),
  );

describe("features split into their own chunks", () => {
  test("each declares the paths its routes module serves, group by group", async () => {
    for (const feature of lazyFeatures)
      expect(paths(feature.routes)).toEqual(paths(await feature.load()));
  });

  test("a visit loads the chunk once and takes the view of its path", async () => {
    const view = "the shop";
    const importRoutes = vi.fn(async (): Promise<FeatureRoutes> => ({
      guarded: [{ path: "/boutique", element: view }],
    }));
    const feature = lazyFeature({ guarded: ["/boutique", "/typo"] }, ["boutique"], importRoutes);
    expect(importRoutes).not.toHaveBeenCalled();
    const [shop, typo] = feature.routes.guarded!;
    await expect((shop!.lazy as () => Promise<RouteObject>)()).resolves.toEqual({ element: view });
    await expect((typo!.lazy as () => Promise<RouteObject>)()).rejects.toThrow("/typo");
    expect(importRoutes).toHaveBeenCalledTimes(1);
  });

  test("a chunk that failed to load is asked for again on the next visit", async () => {
    const importRoutes = vi
      .fn<() => Promise<FeatureRoutes>>()
      .mockRejectedValueOnce(new Error("gone"))
      .mockResolvedValue({});
    const feature = lazyFeature({}, [], importRoutes);
    await expect(feature.load()).rejects.toThrow("gone");
    await expect(feature.load()).resolves.toEqual({});
  });

  test("a feature whose catalogue cannot be fetched is not drawn with bare keys", async () => {
    const feature = lazyFeature({}, ["nowhere" as Namespace], async () => ({}));
    await expect(feature.load()).rejects.toThrow("catalogues not loaded: nowhere");
  });

  test("the idle prefetch loads every feature, one after the other", async () => {
    const order: string[] = [];
    const features = ["play", "shop", "tickets"].map((name) =>
      lazyFeature({}, [], async () => {
        order.push(name);
        return {};
      }),
    );
    prefetchAtIdle(features);
    await vi.waitFor(() => expect(order).toEqual(["play", "shop", "tickets"]));
  });
});
