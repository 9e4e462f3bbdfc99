import { useTranslation } from "react-i18next";
import { Dialog } from "@/core/widgets";
import styles from "./tickets.module.css";

/** The attachment over a dark, blurred veil; the cross, Escape or a press beside it closes. */
export function MediaViewer({ src, onClose }: { src: string; onClose(): void }) {
  const { t } = useTranslation("tickets");
  return (
    <Dialog open appearance="media" ariaLabel={t("attachments.modalAlt")} onClose={onClose}>
      <img src={src} alt={t("attachments.modalAlt")} className={styles.viewerImage} />
    </Dialog>
  );
}
