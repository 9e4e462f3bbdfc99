import clsx from "clsx";
import { useId, useRef, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { X } from "lucide-react";
import { useTranslation } from "react-i18next";
import styles from "./Dialog.module.css";
import { useModalFocus } from "./use_modal_focus";

export interface DialogProps {
  open: boolean;
  /** Called on Escape, on a press outside the card and on the close button. */
  onClose: () => void;
  title?: ReactNode;
  description?: ReactNode;
  children?: ReactNode;
  /** Buttons row at the bottom. */
  footer?: ReactNode;
  /** Card width in px. */
  width?: number;
  /** Some waits (a payment, a running request) must not be dismissed by a stray click or key. */
  dismissible?: boolean;
  /** Hides the cross at the top-right. */
  hideCloseButton?: boolean;
  className?: string;
  /** Accessible name when there is no visible title. */
  ariaLabel?: string;
  /** Id of the text in the body that a screen reader reads with the name, when there is no `description`. */
  describedBy?: string;
  /**
   * "media": a picture over a darker veil, without the card, its cross at the window's top-right;
   * a press anywhere but on the picture closes it.
   */
  appearance?: "card" | "media";
}

/** A modal card over a dark veil: the focus is held as `useModalFocus` says; a press on the veil closes it. */
export function Dialog({
  open,
  onClose,
  title,
  description,
  children,
  footer,
  width = 460,
  dismissible = true,
  hideCloseButton = false,
  className,
  ariaLabel,
  describedBy,
  appearance = "card",
}: DialogProps) {
  const { t } = useTranslation();
  const titleId = useId();
  const descriptionId = useId();
  const cardRef = useRef<HTMLDivElement>(null);
  const onCloseRef = useRef(onClose);
  onCloseRef.current = onClose;
  const dismissibleRef = useRef(dismissible);
  dismissibleRef.current = dismissible;

  useModalFocus(cardRef, open, () => {
    if (dismissibleRef.current) onCloseRef.current();
  });

  if (!open) return null;

  const close = () => onCloseRef.current();
  const closeButton = (buttonClassName: string, autoFocus: boolean) => (
    <button
      type="button"
      className={buttonClassName}
      aria-label={t("common:actions.close")}
      title={t("common:actions.close")}
      data-dialog-close="true"
      data-autofocus={autoFocus || undefined}
      onClick={close}
    >
      <X size={18} />
    </button>
  );

  if (appearance === "media")
    return createPortal(
      <div
        ref={cardRef}
        role="dialog"
        aria-modal="true"
        aria-label={ariaLabel}
        tabIndex={-1}
        className={clsx(styles.mediaVeil, className)}
        onMouseDown={(event) => {
          if (event.target === event.currentTarget && dismissible) close();
        }}
        data-testid="dialog-veil"
      >
        {dismissible && closeButton(styles.mediaClose, true)}
        {children}
      </div>,
      document.body,
    );

  return createPortal(
    <div
      className={styles.veil}
      onMouseDown={(event) => {
        if (event.target === event.currentTarget && dismissible) close();
      }}
      data-testid="dialog-veil"
    >
      <div
        ref={cardRef}
        role="dialog"
        aria-modal="true"
        aria-labelledby={title ? titleId : undefined}
        aria-label={title ? undefined : ariaLabel}
        aria-describedby={description ? descriptionId : describedBy}
        tabIndex={-1}
        className={clsx(styles.card, className)}
        style={{ width }}
      >
        {(title || !hideCloseButton) && (
          <div className={styles.header}>
            <div className={styles.headings}>
              {title && (
                <h2 id={titleId} className={styles.title}>
                  {title}
                </h2>
              )}
              {description && (
                <p id={descriptionId} className={styles.description}>
                  {description}
                </p>
              )}
            </div>
            {!hideCloseButton && dismissible && closeButton(styles.close, false)}
          </div>
        )}
        {children !== undefined && <div className={styles.body}>{children}</div>}
        {footer && <div className={styles.footer}>{footer}</div>}
      </div>
    </div>,
    document.body,
  );
}
