import { X } from "lucide-react";
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import styles from "./tickets.module.css";

/** The attachment over a dark, blurred layer; the close button, Escape or a click beside it closes. */
export function MediaViewer({ src, onClose }: { src: string; onClose(): void }) {
  const { t } = useTranslation("tickets");
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose]);
  return (
    <div className={styles.viewer} role="dialog" aria-modal="true" aria-label={t("attachments.modalAlt")} onClick={onClose}>
      <button type="button" className={styles.viewerClose} aria-label={t("common:actions.close")} title={t("common:actions.close")} onClick={onClose} autoFocus>
        <X size={18} aria-hidden="true" />
      </button>
      <img src={src} alt={t("attachments.modalAlt")} className={styles.viewerImage} onClick={(event) => event.stopPropagation()} />
    </div>
  );
}
