import { X } from "lucide-react";
import { useTranslation } from "react-i18next";
import { IconButton } from "@/core/widgets";
import { formatLongDateTime } from "@/core/i18n/format";
import { queueBarPercent, type QueueState } from "../model/queue";
import styles from "./Hub.module.css";
import { ACCENT_COLOR } from "@/core/theme/accent";

export function QueuePanel({ queue, onLeave }: { queue: QueueState; onLeave(): void }) {
  const { t } = useTranslation();
  const launching = queue.status === "LAUNCHING";
  const priority = queue.priority === true;
  const accent = priority ? ACCENT_COLOR : "#f59e0b";
  const p = queue.position && queue.position > 0 ? queue.position : null;
  const n = queue.waitingCount && queue.waitingCount > 0 ? queue.waitingCount : null;
  const heading = launching
    ? "hub:queue.launching"
    : priority
      ? "hub:queue.priorityQueue"
      : "hub:queue.waitingQueue";
  const detail = launching
    ? t("hub:queue.detailLaunching")
    : p && n
      ? t("hub:queue.detailPositionWithTotal", { position: p, total: n })
      : p
        ? t("hub:queue.detailPositionOnly", { position: p })
        : t("hub:queue.detailSearching");
  const footer = launching
    ? "hub:queue.footerLaunching"
    : priority
      ? "hub:queue.footerPriority"
      : "hub:queue.footerWaiting";
  const percent = queueBarPercent(queue);
  return (
    <section
      className={styles.queuePanel}
      style={{ ["--queue-accent" as string]: accent }}
      data-testid="queue-panel"
    >
      <div className={styles.queueHead}>
        <div>
          <div className={styles.queueHeading}>{t(heading)}</div>
          {/* Only the position is live: the panel's buttons and bar are not read out on every move. */}
          <div className={styles.queueDetail} data-testid="queue-detail" role="status">
            {detail}
          </div>
        </div>
        <IconButton
          label={t("hub:queue.leaveTitle")}
          icon={<X size={16} />}
          variant="subtle"
          onClick={onLeave}
        />
      </div>
      <div
        className={styles.queueTrack}
        role="progressbar"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={Math.round(percent)}
        aria-label={t(heading)}
      >
        <div className={styles.queueBar} style={{ width: `${percent}%` }} />
      </div>
      <div className={styles.queueFooter}>
        <span className={styles.queueFooterText}>
          <span
            key={`${queue.status}-${p ?? ""}`}
            className={styles.queuePulse}
            aria-hidden="true"
          />
          {t(footer)}
        </span>
        {queue.fastPass && (
          <span className={styles.fastPass}>
            <span className={styles.fastPassName}>{queue.fastPass.productName}</span>
            <span className={styles.fastPassUntil}>
              {t("hub:queue.fastPassActiveUntil", {
                productName: queue.fastPass.productName,
                date: formatLongDateTime(queue.fastPass.expiresAt),
              })}
            </span>
          </span>
        )}
      </div>
    </section>
  );
}
