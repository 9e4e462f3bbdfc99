import clsx from "clsx";
import {
  forwardRef,
  useId,
  useState,
  type InputHTMLAttributes,
  type ReactNode,
  type TextareaHTMLAttributes,
} from "react";
import { useTranslation } from "react-i18next";
import { FieldLabel } from "./FieldLabel";
import styles from "./TextField.module.css";

interface FieldFrameProps {
  id: string;
  label?: ReactNode;
  error?: ReactNode;
  hint?: ReactNode;
  className?: string;
  children: ReactNode;
}

/** Label above, error (red) or hint (grey) under; shared by the single- and multi-line fields. */
function FieldFrame({ id, label, error, hint, className, children }: FieldFrameProps) {
  return (
    <div className={clsx(styles.field, className)}>
      {label && (
        <FieldLabel as="label" variant="control" htmlFor={id}>
          {label}
        </FieldLabel>
      )}
      {children}
      {error ? (
        <p className={styles.error} id={`${id}-note`} role="alert">
          {error}
        </p>
      ) : hint ? (
        <p className={styles.hint} id={`${id}-note`}>
          {hint}
        </p>
      ) : null}
    </div>
  );
}

export interface TextFieldProps extends Omit<InputHTMLAttributes<HTMLInputElement>, "size"> {
  label?: ReactNode;
  icon?: ReactNode;
  error?: ReactNode;
  hint?: ReactNode;
  /** Content at the right end inside the field (a unit, a small button). */
  trailing?: ReactNode;
  /** Texts of the reveal toggle of a masked field; the sign-in screens' words by default. */
  revealLabels?: { show: string; hide: string };
  /** Class of the outer block (label, box and note). */
  className?: string;
  inputClassName?: string;
  mono?: boolean;
}

export const TextField = forwardRef<HTMLInputElement, TextFieldProps>(function TextField(
  {
    label,
    icon,
    error,
    hint,
    trailing,
    revealLabels,
    className,
    inputClassName,
    mono,
    type = "text",
    id,
    disabled,
    readOnly,
    ...rest
  },
  ref,
) {
  const { t } = useTranslation();
  const autoId = useId();
  const fieldId = id ?? `field-${autoId}`;
  const masked = type === "password";
  const [revealed, setRevealed] = useState(false);
  const hasNote = Boolean(error || hint);
  const show = revealLabels?.show ?? t("auth:fields.showPassword");
  const hide = revealLabels?.hide ?? t("auth:fields.hidePassword");

  return (
    <FieldFrame id={fieldId} label={label} error={error} hint={hint} className={className}>
      <div
        className={clsx(
          styles.box,
          error && styles.invalid,
          disabled && styles.disabled,
          readOnly && styles.readOnly,
        )}
      >
        {icon && (
          <span className={styles.icon} aria-hidden="true">
            {icon}
          </span>
        )}
        <input
          ref={ref}
          id={fieldId}
          className={clsx(styles.input, mono && styles.mono, inputClassName)}
          type={masked && revealed ? "text" : type}
          disabled={disabled}
          readOnly={readOnly}
          aria-invalid={error ? true : undefined}
          aria-describedby={hasNote ? `${fieldId}-note` : undefined}
          {...rest}
        />
        {masked && (
          <button
            type="button"
            // The toggle is a mouse convenience: Tab goes from field to field without stopping on it.
            tabIndex={-1}
            className={styles.reveal}
            aria-pressed={revealed}
            aria-controls={fieldId}
            onMouseDown={(event) => event.preventDefault()}
            onClick={() => setRevealed((value) => !value)}
            disabled={disabled}
          >
            {revealed ? hide : show}
          </button>
        )}
        {trailing && <span className={styles.trailing}>{trailing}</span>}
      </div>
    </FieldFrame>
  );
});

export interface TextAreaProps extends TextareaHTMLAttributes<HTMLTextAreaElement> {
  label?: ReactNode;
  error?: ReactNode;
  hint?: ReactNode;
  className?: string;
  inputClassName?: string;
}

export const TextArea = forwardRef<HTMLTextAreaElement, TextAreaProps>(function TextArea(
  { label, error, hint, className, inputClassName, id, disabled, rows = 4, ...rest },
  ref,
) {
  const autoId = useId();
  const fieldId = id ?? `field-${autoId}`;
  return (
    <FieldFrame id={fieldId} label={label} error={error} hint={hint} className={className}>
      <div
        className={clsx(
          styles.box,
          styles.multiline,
          error && styles.invalid,
          disabled && styles.disabled,
        )}
      >
        <textarea
          ref={ref}
          id={fieldId}
          rows={rows}
          className={clsx(styles.input, styles.textarea, inputClassName)}
          disabled={disabled}
          aria-invalid={error ? true : undefined}
          aria-describedby={error || hint ? `${fieldId}-note` : undefined}
          {...rest}
        />
      </div>
    </FieldFrame>
  );
});
