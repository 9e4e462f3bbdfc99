import clsx from "clsx";
import { AlertTriangle, Megaphone, RefreshCw, Wrench } from "lucide-react";
import { useTranslation } from "react-i18next";
import type { Notice } from "../model/play_gate";
import styles from "./Hub.module.css";

export function NoticeBanner({ notice }: { notice: Notice }) {
  const { t } = useTranslation();
  const title =
    notice.title ??
    t(
      notice.kind === "update"
        ? "hub:notices.updateRequiredTitle"
        : notice.kind === "maintenance"
          ? "hub:notices.maintenanceDefaultTitle"
          : "hub:notices.announcementDefaultTitle",
    );
  const message =
    notice.message ??
    (notice.kind === "update"
      ? t("hub:notices.updateDefaultMessage")
      : notice.kind === "maintenance"
        ? t("hub:notices.maintenanceDefaultMessage")
        : null);
  const Icon =
    notice.kind === "update" ? AlertTriangle : notice.kind === "maintenance" ? Wrench : Megaphone;
  return (
    <div
      className={clsx(styles.notice, styles[`notice_${notice.kind}`])}
      role="status"
      data-testid="hub-notice"
    >
      <Icon size={18} className={styles.noticeIcon} aria-hidden="true" />
      <div className={styles.noticeBody}>
        <div className={styles.noticeTitle}>{title}</div>
        {message && <div className={styles.noticeText}>{message}</div>}
        {notice.kind === "update" && (
          <button
            type="button"
            className={styles.noticeLink}
            onClick={() => void window.api.updater.check()}
          >
            <RefreshCw size={13} aria-hidden="true" />
            {t("hub:notices.checkUpdateButton")}
          </button>
        )}
      </div>
    </div>
  );
}
