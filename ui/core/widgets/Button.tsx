import clsx from "clsx";
import { forwardRef, type ButtonHTMLAttributes, type ReactNode } from "react";
import { Spinner } from "./Spinner";
import styles from "./Button.module.css";

export type ButtonVariant = "primary" | "secondary" | "ghost" | "danger" | "success";
export type ButtonSize = "sm" | "md" | "lg" | "xl";

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  /** 32, 40, 50 and 56 px tall. */
  size?: ButtonSize;
  /** Shows a spinner in place of the icon and refuses clicks until it ends. */
  loading?: boolean;
  icon?: ReactNode;
  /** An icon after the label (an arrow, a chevron). */
  trailingIcon?: ReactNode;
  fullWidth?: boolean;
}

const spinnerSize: Record<ButtonSize, number> = { sm: 14, md: 16, lg: 18, xl: 20 };

export const Button = forwardRef<HTMLButtonElement, ButtonProps>(function Button(
  {
    variant = "secondary",
    size = "md",
    loading = false,
    icon,
    trailingIcon,
    fullWidth = false,
    disabled,
    className,
    children,
    type = "button",
    ...rest
  },
  ref,
) {
  const lead = loading ? <Spinner size={spinnerSize[size]} /> : icon;
  return (
    <button
      ref={ref}
      type={type}
      className={clsx(
        styles.button,
        styles[variant],
        styles[size],
        fullWidth && styles.full,
        className,
      )}
      disabled={disabled || loading}
      aria-busy={loading || undefined}
      data-variant={variant}
      data-size={size}
      {...rest}
    >
      {lead && <span className={styles.icon}>{lead}</span>}
      {children !== undefined && children !== null && (
        <span className={styles.label}>{children}</span>
      )}
      {trailingIcon && !loading && <span className={styles.icon}>{trailingIcon}</span>}
    </button>
  );
});
