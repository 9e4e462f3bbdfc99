import type { ReactNode } from "react";
import styles from "./PageHeader.module.css";

export interface PageHeaderProps {
  /** The small accent line over the title. */
  eyebrow: ReactNode;
  title: ReactNode;
  /** A figure at the right, under its own small label ("Sections", 4). */
  figure?: { label: ReactNode; value: ReactNode };
}

/** The head of a reading page: eyebrow and title at the left, an optional figure at the right. */
export function PageHeader({ eyebrow, title, figure }: PageHeaderProps) {
  return (
    <header className={styles.header}>
      <div>
        <div className={styles.eyebrow}>{eyebrow}</div>
        <h1 className={styles.title}>{title}</h1>
      </div>
      {figure && (
        <div className={styles.figure}>
          <div className={styles.eyebrow}>{figure.label}</div>
          <div className={styles.figureValue}>{figure.value}</div>
        </div>
      )}
    </header>
  );
}
