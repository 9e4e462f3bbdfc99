import clsx from "clsx";
import { BellOff, Trash2 } from "lucide-react";
import type { Ref } from "react";
import { useTranslation } from "react-i18next";
import type { NotificationList } from "../api/records";
import { formatDateTime } from "../i18n/format";
import { useClearNotifications } from "./api/clear_notifications";
import { useMarkAllNotificationsRead } from "./api/mark_all_notifications_read";
import styles from "./NotificationCentre.module.css";

export interface NotificationCentreProps {
  list: NotificationList | undefined;
  id: string;
  ref?: Ref<HTMLDivElement>;
}

/** The panel under the bell. Opening it marks nothing as read; entries do nothing when clicked. */
export function NotificationCentre({ list, id, ref }: NotificationCentreProps) {
  const { t } = useTranslation();
  const markAll = useMarkAllNotificationsRead();
  const clear = useClearNotifications();
  const unread = list?.unread ?? 0;
  const items = list?.items ?? [];

  return (
    <div
      ref={ref}
      className={styles.panel}
      id={id}
      role="dialog"
      aria-label={t("layout:sidebar.notifications.title")}
      data-testid="notification-centre"
    >
      <div className={styles.header}>
        <h3 className={styles.title}>{t("layout:sidebar.notifications.title")}</h3>
        <div className={styles.actions}>
          {unread > 0 && (
            <button
              type="button"
              className={styles.textButton}
              onClick={() => markAll.mutate()}
              disabled={markAll.isPending}
            >
              {t("layout:sidebar.notifications.markAllRead")}
            </button>
          )}
          {items.length > 0 && (
            <button
              type="button"
              className={clsx(styles.textButton, styles.clear)}
              title={t("layout:sidebar.notifications.clearAllTooltip")}
              onClick={() => clear.mutate()}
              disabled={clear.isPending}
              aria-busy={clear.isPending || undefined}
            >
              <Trash2 aria-hidden="true" />
              {t("layout:sidebar.notifications.clearAllLabel")}
            </button>
          )}
        </div>
      </div>
      <div className={styles.body}>
        {items.length === 0 ? (
          <div className={styles.empty}>
            <BellOff aria-hidden="true" />
            <p>{t("layout:sidebar.notifications.empty")}</p>
          </div>
        ) : (
          <ul className={styles.list}>
            {items.map((item) => (
              <li
                key={item.id}
                className={clsx(styles.entry, !item.readAt && styles.unread)}
                data-unread={!item.readAt || undefined}
              >
                <p className={styles.entryTitle}>{item.title}</p>
                <p className={styles.entryMessage}>{item.message}</p>
                <time className={styles.entryTime} dateTime={item.createdAt}>
                  {formatDateTime(item.createdAt)}
                </time>
              </li>
            ))}
          </ul>
        )}
      </div>
    </div>
  );
}
