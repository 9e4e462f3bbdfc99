import clsx from "clsx";
import type { HTMLAttributes, ReactNode } from "react";
import styles from "./Panel.module.css";

export interface PanelProps extends Omit<HTMLAttributes<HTMLElement>, "title"> {
  /** Heading line of the card. */
  title?: ReactNode;
  /** Content at the right of the heading (a badge, a small button). */
  aside?: ReactNode;
  /** Orange hairline along the top edge, for the card that matters most on a page. */
  accent?: boolean;
  padded?: boolean;
  as?: "section" | "div" | "article";
  children?: ReactNode;
}

/** The glassy card that pages lay their content in. */
export function Panel({
  title,
  aside,
  accent = false,
  padded = true,
  as: Tag = "section",
  className,
  children,
  ...rest
}: PanelProps) {
  return (
    <Tag
      className={clsx(styles.panel, accent && styles.accent, padded && styles.padded, className)}
      {...rest}
    >
      {(title || aside) && (
        <header className={styles.header}>
          {title && <h3 className={styles.title}>{title}</h3>}
          {aside && <div className={styles.aside}>{aside}</div>}
        </header>
      )}
      {children}
    </Tag>
  );
}
