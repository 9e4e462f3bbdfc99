import clsx from "clsx";
import type { ReactNode } from "react";
import styles from "./StatusPill.module.css";

export interface StatusPillProps {
  /** The status's colour, as #rrggbb: the text in it, the edge and the ground in faint shades of it. */
  color: string;
  className?: string;
  children: ReactNode;
}

/** A record's status (an order, a gift card, a ticket) as a small pill in the status's own colour. */
export function StatusPill({ color, className, children }: StatusPillProps) {
  return (
    <span
      className={clsx(styles.pill, className)}
      style={{ color, borderColor: `${color}55`, background: `${color}1a` }}
    >
      {children}
    </span>
  );
}
