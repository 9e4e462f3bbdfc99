import type { ComponentType, ReactNode } from "react";
import { createMemoryRouter, Navigate, useOutlet, type RouteObject } from "react-router";
import { FIRST_ROUTE } from "./constants";
import { RouteGuard, StaffCheck } from "./RouteGuard";
import { ViewError } from "./ViewError";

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

/** A slot gets the current route's element as `children` (from `useOutlet()`), so it can hold on to it. */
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

function Slot({ wrapper: Wrapper }: { wrapper: Wrapper }) {
  return <Wrapper>{useOutlet()}</Wrapper>;
}

/** The whole route table: frame, the two groups of routes, and "/auth" for anything else. */
export function buildRoutes(features: FeatureRoutes[], slots: ShellSlots = {}): RouteObject[] {
  const { Frame = Pass, OpenLayout = Pass, SignedInLayout = Pass } = slots;
  const open = features.flatMap((feature) => feature.open ?? []);
  const guarded = features.flatMap((feature) => feature.guarded ?? []);
  const staff = features.flatMap((feature) => feature.staff ?? []);
  return [
    {
      element: <Slot wrapper={Frame} />,
      children: [
        {
          element: <Slot wrapper={OpenLayout} />,
          // A view's failure is drawn where the view was, inside the frame (and the layout).
          children: [{ errorElement: <ViewError />, children: open }],
        },
        {
          element: (
            <RouteGuard>
              <Slot wrapper={SignedInLayout} />
            </RouteGuard>
          ),
          children: [
            {
              errorElement: <ViewError />,
              children: [...guarded, { element: <StaffCheck />, children: staff }],
            },
          ],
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
