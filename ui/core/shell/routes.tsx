import type { ComponentType, ReactNode } from "react";
import { createMemoryRouter, Navigate, Outlet, type RouteObject } from "react-router";
import { FIRST_ROUTE } from "./constants";
import { RouteGuard, StaffCheck } from "./RouteGuard";

/**
 * What a feature's routes module (ui/<feature>/routes.tsx) exports. Paths are absolute
 * ("/tickets", "/tickets/:id").
 */
export interface FeatureRoutes {
  /** In the Application frame only, with the page transition ("/auth", "/linking"). */
  open?: RouteObject[];
  /** Behind the Route guard, inside the signed-in layout. */
  guarded?: RouteObject[];
  /** Like `guarded`, plus the staff check. */
  staff?: RouteObject[];
}

type Wrapper = ComponentType<{ children: ReactNode }>;

export interface ShellSlots {
  /** The Application frame; wraps every route. */
  Frame?: Wrapper;
  /** The page transition around the frame-only routes. */
  OpenLayout?: Wrapper;
  /** The signed-in layout (sidebar and content) around guarded routes. */
  SignedInLayout?: Wrapper;
}

const Pass: Wrapper = ({ children }) => <>{children}</>;

/** The whole route table: frame, the two groups of routes, and "/auth" for anything else. */
export function buildRoutes(features: FeatureRoutes[], slots: ShellSlots = {}): RouteObject[] {
  const { Frame = Pass, OpenLayout = Pass, SignedInLayout = Pass } = slots;
  const open = features.flatMap((feature) => feature.open ?? []);
  const guarded = features.flatMap((feature) => feature.guarded ?? []);
  const staff = features.flatMap((feature) => feature.staff ?? []);
  return [
    {
      element: (
        <Frame>
          <Outlet />
        </Frame>
      ),
      children: [
        {
          element: (
            <OpenLayout>
              <Outlet />
            </OpenLayout>
          ),
          children: open,
        },
        {
          element: (
            <RouteGuard>
              <SignedInLayout>
                <Outlet />
              </SignedInLayout>
            </RouteGuard>
          ),
          children: [...guarded, { element: <StaffCheck />, children: staff }],
        },
        { path: "*", element: <Navigate to={FIRST_ROUTE} replace /> },
      ],
    },
  ];
}

/** In-memory routing (there is no address bar), starting on "/auth". */
export function createShellRouter(routes: RouteObject[], initialEntries: string[] = [FIRST_ROUTE]) {
  return createMemoryRouter(routes, { initialEntries });
}
