import type { ReactNode } from "react";
import { PageBackdrop } from "../backdrop";
import { useSession } from "../session";
import { RouteTransition } from "../transition";
import type { NavProject } from "./navigation";
import { Sidebar } from "./Sidebar";
import styles from "./SignedInLayout.module.css";

export interface SignedInLayoutProps {
  children?: ReactNode;
  /**
   * The selected project (the Play store's choice among the published list, else the first).
   * Its read belongs to the play feature, so the app layer hands it in.
   */
  project?: NavProject | null;
}

/** The Sidebar at the left; the content area draws the backdrop and the route inside the page transition. */
export function SignedInLayout({ children, project = null }: SignedInLayoutProps) {
  const user = useSession((state) => state.user);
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
