import clsx from "clsx";
import type { ReactNode } from "react";
import styles from "./ScreenHeader.module.css";

interface ScreenHeaderProps {
  title: ReactNode;
  subtitle: ReactNode;
  /** A line above the title. */
  eyebrow?: ReactNode;
  /** Under the subtitle, inside the header. */
  children?: ReactNode;
  size: "large" | "medium";
}

/** Title and subtitle at the top of a sign-in view or of the linking screen. */
export function ScreenHeader({ title, subtitle, eyebrow, children, size }: ScreenHeaderProps) {
  return (
    <header className={clsx(styles.header, styles[size])}>
      {eyebrow}
      <h1 className={styles.title}>{title}</h1>
      <p className={styles.subtitle}>{subtitle}</p>
      {children}
    </header>
  );
}
