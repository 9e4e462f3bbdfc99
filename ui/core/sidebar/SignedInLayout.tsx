import type { ReactNode } from "react";
import { PageBackdrop } from "../backdrop";
import { useShownProject } from "../project";
import { useSession } from "../session";
import { RouteTransition } from "../transition";
import { Sidebar } from "./Sidebar";
import styles from "./SignedInLayout.module.css";

export interface SignedInLayoutProps {
  children?: ReactNode;
}

/**
 * The Sidebar at the left, its navigation filtered by the shown project; the content area draws
 * the backdrop and the route inside the page transition.
 */
export function SignedInLayout({ children }: SignedInLayoutProps) {
  const user = useSession((state) => state.user);
  const project = useShownProject();
  return (
    <div className={styles.layout} data-testid="signed-in-layout">
      <Sidebar user={user} project={project} />
      <main className={styles.content}>
        <PageBackdrop />
        <RouteTransition className={styles.stage}>{children}</RouteTransition>
      </main>
    </div>
  );
}

/** The frame-only routes ("/auth", "/linking") get the same page transition, without the sidebar. */
export function OpenLayout({ children }: { children?: ReactNode }) {
  return <RouteTransition className={styles.open}>{children}</RouteTransition>;
}
