import clsx from "clsx";
import { useState, type ReactNode } from "react";
import { useRandomBackground } from "@/core/backdrop";
import styles from "./PictureScreen.module.css";

interface PictureScreenProps {
  /** Sets the columns and `--picture-shade`. */
  className: string;
  panelClassName: string;
  children: ReactNode;
}

/** The sign-in and linking layout: the screen's panel on the left, a shaded picture on the right. */
export function PictureScreen({ className, panelClassName, children }: PictureScreenProps) {
  const background = useRandomBackground();
  const [pictureFailed, setPictureFailed] = useState(false);
  return (
    <div className={clsx(styles.screen, className)}>
      <section className={clsx(styles.panel, panelClassName)}>{children}</section>
      <div className={styles.pane} aria-hidden="true">
        {!pictureFailed && (
          <img
            className={styles.picture}
            src={background}
            alt=""
            decoding="async"
            onError={() => setPictureFailed(true)}
          />
        )}
        <div className={styles.shade} />
      </div>
    </div>
  );
}
