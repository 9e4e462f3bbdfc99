import type { ReactNode } from "react";
import { Navigate, Outlet } from "react-router";
import { useSession } from "../session";
import { isStaffRole } from "./constants";

/** Signed-in routes: signed out goes to "/auth", a user without both links to "/linking". */
export function RouteGuard({ children }: { children?: ReactNode }) {
  const isAuthenticated = useSession((state) => state.isAuthenticated);
  const user = useSession((state) => state.user);
  if (!isAuthenticated) return <Navigate to="/auth" replace />;
  if (!user?.discordId || !user?.steamId) return <Navigate to="/linking" replace />;
  return <>{children ?? <Outlet />}</>;
}

/**
 * The linking screen: only for a signed-in user. A session that ends there (a refused re-read,
 * say) goes to "/auth" rather than leaving link buttons without a user behind them.
 */
export function SignedInCheck({ children }: { children?: ReactNode }) {
  const isAuthenticated = useSession((state) => state.isAuthenticated);
  if (!isAuthenticated) return <Navigate to="/auth" replace />;
  return <>{children ?? <Outlet />}</>;
}

/** Staff-only routes: a signed-in user with a User record and no staff role goes to "/hub". */
export function StaffCheck({ children }: { children?: ReactNode }) {
  const isAuthenticated = useSession((state) => state.isAuthenticated);
  const user = useSession((state) => state.user);
  if (isAuthenticated && user && !isStaffRole(user.role)) return <Navigate to="/hub" replace />;
  return <>{children ?? <Outlet />}</>;
}
