import clsx from "clsx";
import type { ReactNode } from "react";
import styles from "./FieldLabel.module.css";

export type FieldLabelVariant = "field" | "control" | "eyebrow";

export interface FieldLabelProps {
  children: ReactNode;
  /** "field" over a group of controls, "control" over a text field's box, "eyebrow" over a page title. */
  variant?: FieldLabelVariant;
  /** A `label` names its control through `htmlFor`; a group names itself through `id`. */
  as?: "span" | "label" | "p";
  htmlFor?: string;
  id?: string;
  className?: string;
}

/** The upper-case label led by the orange diamond. */
export function FieldLabel({
  children,
  variant = "field",
  as = "span",
  htmlFor,
  id,
  className,
}: FieldLabelProps) {
  const shared = {
    id,
    className: clsx(styles.label, variant !== "field" && styles[variant], className),
    children: (
      <>
        <span className={styles.diamond} aria-hidden="true" />
        {children}
      </>
    ),
  };
  if (as === "label") return <label htmlFor={htmlFor} {...shared} />;
  return as === "p" ? <p {...shared} /> : <span {...shared} />;
}
