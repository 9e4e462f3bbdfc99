import clsx from "clsx";
import type { HTMLAttributes, ReactNode } from "react";
import styles from "./Badge.module.css";

export type BadgeVariant = "default" | "accent" | "success" | "warning" | "danger" | "info";

export interface BadgeProps extends HTMLAttributes<HTMLSpanElement> {
  variant?: BadgeVariant;
  /** A small glowing dot before the text. */
  dot?: boolean;
  icon?: ReactNode;
  children?: ReactNode;
}

export function Badge({
  variant = "default",
  dot = false,
  icon,
  className,
  children,
  ...rest
}: BadgeProps) {
  return (
    <span
      className={clsx(styles.badge, styles[variant], className)}
      data-variant={variant}
      {...rest}
    >
      {dot && <span className={styles.dot} aria-hidden="true" data-status-dot />}
      {icon && (
        <span className={styles.icon} aria-hidden="true">
          {icon}
        </span>
      )}
      {children}
    </span>
  );
}
