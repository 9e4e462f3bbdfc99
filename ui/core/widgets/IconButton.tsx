import clsx from "clsx";
import { forwardRef, type ButtonHTMLAttributes, type ReactNode } from "react";
import { Spinner } from "./Spinner";
import styles from "./IconButton.module.css";

export interface IconButtonProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, "children"> {
  /** Tooltip and accessible name at once: an icon-only control is named by its tooltip text. */
  label: string;
  icon: ReactNode;
  variant?: "ghost" | "subtle" | "danger" | "accent";
  /** Square side in px. */
  size?: number;
  loading?: boolean;
  /** A small orange dot at the top-right corner (unread items and the like). */
  indicator?: boolean;
  active?: boolean;
}

export const IconButton = forwardRef<HTMLButtonElement, IconButtonProps>(function IconButton(
  {
    label,
    icon,
    variant = "ghost",
    size = 34,
    loading = false,
    indicator = false,
    active = false,
    className,
    disabled,
    type = "button",
    style,
    ...rest
  },
  ref,
) {
  return (
    <button
      ref={ref}
      type={type}
      aria-label={label}
      title={label}
      className={clsx(styles.iconButton, styles[variant], active && styles.active, className)}
      style={{ width: size, height: size, ...style }}
      disabled={disabled || loading}
      aria-busy={loading || undefined}
      {...rest}
    >
      {loading ? <Spinner size={Math.round(size * 0.45)} /> : icon}
      {indicator && <span className={styles.indicator} aria-hidden="true" />}
    </button>
  );
});
