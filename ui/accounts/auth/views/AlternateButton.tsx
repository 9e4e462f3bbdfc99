import type { ReactNode } from "react";
import { Button } from "@/core/widgets";
import styles from "./views.module.css";

/** The quiet full-width button under a view's main one: to another view. */
export function AlternateButton({ onClick, children }: { onClick(): void; children: ReactNode }) {
  return (
    <Button
      type="button"
      variant="secondary"
      size="md"
      fullWidth
      className={styles.alternate}
      onClick={onClick}
    >
      {children}
    </Button>
  );
}
