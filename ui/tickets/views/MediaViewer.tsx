import { X } from "lucide-react";
import { useRef } from "react";
import { useTranslation } from "react-i18next";
import { useModalFocus } from "@/core/widgets";
import styles from "./tickets.module.css";

/**
 * The attachment over a dark, blurred layer; the close button, Escape or a click beside it closes.
 * Like any modal layer it holds the keyboard while open and gives it back on close.
 */
export function MediaViewer({ src, onClose }: { src: string; onClose(): void }) {
  const { t } = useTranslation("tickets");
  const layer = useRef<HTMLDivElement>(null);
  useModalFocus(layer, true, onClose);
  return (
    <div
      ref={layer}
      tabIndex={-1}
      className={styles.viewer}
      role="dialog"
      aria-modal="true"
      aria-label={t("attachments.modalAlt")}
      onClick={onClose}
    >
      <button
        type="button"
        className={styles.viewerClose}
        aria-label={t("common:actions.close")}
        title={t("common:actions.close")}
        onClick={onClose}
      >
        <X size={18} aria-hidden="true" />
      </button>
      <img
        src={src}
        alt={t("attachments.modalAlt")}
        className={styles.viewerImage}
        onClick={(event) => event.stopPropagation()}
      />
    </div>
  );
}
