import { useTranslation } from "react-i18next";
import { Spinner } from "@/core/widgets";
import type { DownloadState } from "../model/queue";
import styles from "./Hub.module.css";

export function CheckPanel({ download }: { download: DownloadState }) {
  const { t } = useTranslation();
  const checking = download.status === "checking";
  const progress = checking ? 0 : (download.progress ?? 0);
  return (
    <section className={styles.checkPanel} data-testid="check-panel" aria-live="polite">
      <div className={styles.checkHead}>
        <span className={styles.checkTitle}>
          <Spinner size={16} />
          {t(checking ? "hub:download.checking" : "hub:download.downloading")}
        </span>
        {download.speed && <span className={styles.checkSpeed}>{download.speed}</span>}
      </div>
      <div className={styles.checkRow}>
        <div className={styles.checkTrack}>
          <div
            className={styles.checkBar}
            style={{ width: `${Math.min(100, Math.max(0, progress))}%` }}
          />
        </div>
        <span className={styles.checkPercent}>{progress.toFixed(1)} %</span>
      </div>
      {download.currentFile && <div className={styles.checkFile}>{download.currentFile}</div>}
    </section>
  );
}
