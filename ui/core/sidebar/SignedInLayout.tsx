import type { ReactNode } from "react";
import { useLocation, useOutlet } from "react-router";
import type { ProjectRecord } from "../api/records";
import { PageBackdrop } from "../backdrop";
import { useSession } from "../session";
import { PageTransition } from "../transition";
import { selectedProject } from "./navigation";
import { Sidebar } from "./Sidebar";
import styles from "./SignedInLayout.module.css";

export interface SignedInLayoutProps {
  children?: ReactNode;
  /** The published projects (their read belongs to the play feature, which the app layer passes in). */
  projects?: readonly ProjectRecord[] | null;
  /** The Play store's selection. */
  selectedProjectId?: string | null;
}

/** The Sidebar at the left; the content area draws the backdrop and the route inside the page transition. */
export function SignedInLayout({ children, projects, selectedProjectId }: SignedInLayoutProps) {
  const user = useSession((state) => state.user);
  const { pathname } = useLocation();
  // The outlet element carries its own route match, so the transition can keep the old page on screen.
  const outlet = useOutlet();
  const project = selectedProject(projects, selectedProjectId);
  return (
    <div className={styles.layout} data-testid="signed-in-layout">
      <Sidebar user={user} project={project} />
      <main className={styles.content}>
        <PageBackdrop />
        <PageTransition transitionKey={pathname} className={styles.stage}>
          {outlet ?? children}
        </PageTransition>
      </main>
    </div>
  );
}

/** The frame-only routes ("/auth", "/linking") get the same page transition, without the sidebar. */
export function OpenLayout({ children }: { children?: ReactNode }) {
  const { pathname } = useLocation();
  const outlet = useOutlet();
  return (
    <PageTransition transitionKey={pathname} className={styles.open}>
      {outlet ?? children}
    </PageTransition>
  );
}
