import type { ReactNode } from "react";
import { useLocation, useOutlet } from "react-router";
import { PageTransition } from "./PageTransition";

/**
 * The page transition around a router outlet, keyed by the route path. It reads the outlet itself:
 * that element carries its own route match, so the old page stays on screen until the swap, which a
 * plain `<Outlet />` handed in as children would not (it always draws the newest route).
 */
export function RouteTransition({
  children,
  className,
}: {
  children?: ReactNode;
  className?: string;
}) {
  const { pathname } = useLocation();
  const outlet = useOutlet();
  return (
    <PageTransition transitionKey={pathname} className={className}>
      {outlet ?? children}
    </PageTransition>
  );
}
