import clsx from "clsx";
import { useEffect, useId, useRef, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { X } from "lucide-react";
import { useTranslation } from "react-i18next";
import styles from "./Dialog.module.css";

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
}

const focusableSelector = [
  "a[href]",
  "button:not([disabled])",
  "input:not([disabled]):not([type='hidden'])",
  "select:not([disabled])",
  "textarea:not([disabled])",
  "[tabindex]:not([tabindex='-1'])",
].join(",");

function focusables(root: HTMLElement): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(focusableSelector)).filter(
    (element) => element.tabIndex >= 0 && !element.closest("[inert]"),
  );
}

/**
 * A modal card over a dark veil. It keeps the keyboard focus inside while open, gives it back to the
 * element that had it on close, closes on Escape and on a press on the veil.
 */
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
}: DialogProps) {
  const { t } = useTranslation();
  const titleId = useId();
  const descriptionId = useId();
  const cardRef = useRef<HTMLDivElement>(null);
  const onCloseRef = useRef(onClose);
  onCloseRef.current = onClose;

  useEffect(() => {
    if (!open) return;
    const previous = document.activeElement as HTMLElement | null;
    const card = cardRef.current;
    if (card) {
      const autoFocus = card.querySelector<HTMLElement>("[data-autofocus]");
      const first = autoFocus ?? focusables(card).find((element) => !element.dataset.dialogClose) ?? card;
      first.focus();
    }
    return () => {
      if (previous && document.contains(previous)) previous.focus();
    };
  }, [open]);

  if (!open) return null;

  const onKeyDown = (event: React.KeyboardEvent<HTMLDivElement>) => {
    if (event.key === "Escape") {
      // A dialog opened over this one handles its own Escape first.
      event.stopPropagation();
      if (dismissible) onCloseRef.current();
      return;
    }
    if (event.key !== "Tab" || !cardRef.current) return;
    const items = focusables(cardRef.current);
    if (items.length === 0) {
      event.preventDefault();
      cardRef.current.focus();
      return;
    }
    const first = items[0];
    const last = items[items.length - 1];
    const active = document.activeElement;
    if (event.shiftKey && (active === first || active === cardRef.current)) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && active === last) {
      event.preventDefault();
      first.focus();
    } else if (!cardRef.current.contains(active)) {
      event.preventDefault();
      first.focus();
    }
  };

  return createPortal(
    <div
      className={styles.veil}
      onMouseDown={(event) => {
        if (event.target === event.currentTarget && dismissible) onCloseRef.current();
      }}
      onKeyDown={onKeyDown}
      data-testid="dialog-veil"
    >
      <div
        ref={cardRef}
        role="dialog"
        aria-modal="true"
        aria-labelledby={title ? titleId : undefined}
        aria-label={title ? undefined : ariaLabel}
        aria-describedby={description ? descriptionId : undefined}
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
            {!hideCloseButton && dismissible && (
              <button
                type="button"
                className={styles.close}
                aria-label={t("common:actions.close")}
                title={t("common:actions.close")}
                data-dialog-close="true"
                onClick={() => onCloseRef.current()}
              >
                <X size={18} />
              </button>
            )}
          </div>
        )}
        {children !== undefined && <div className={styles.body}>{children}</div>}
        {footer && <div className={styles.footer}>{footer}</div>}
      </div>
    </div>,
    document.body,
  );
}
