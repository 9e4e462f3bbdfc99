import { ArrowRight, Download, RotateCw } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Button, ProgressBar } from "../widgets";
import { barWidth, overlayPhase, spokenPercent, useUpdateOverlay } from "./update_overlay";
import styles from "./UpdateOverlay.module.css";

/** Blocks the launcher while a mandatory update downloads or waits for the restart. */
export function UpdateOverlay() {
  const { t } = useTranslation();
  const state = useUpdateOverlay();
  const phase = overlayPhase(state);
  if (phase === "hidden") return null;
  const ready = phase === "ready";
  const percent = state.progress ?? 0;
  const announcement = ready
    ? `${t("layout:update.titleReady")}. ${t("layout:update.bodyReady")}`
    : `${t("layout:update.downloading")} ${spokenPercent(percent)}%`;

  return (
    <div className={styles.veil} data-testid="update-overlay" data-phase={phase}>
      <div
        className={styles.card}
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="update-title"
        aria-describedby="update-body"
      >
        <div className={styles.bar} aria-hidden="true" />
        <div className={styles.iconWrap} aria-hidden="true">
          <span className={ready ? styles.iconReady : styles.iconDownloading}>
            {ready ? <RotateCw /> : <Download />}
          </span>
        </div>
        <h2 id="update-title" className={styles.title}>
          {ready ? t("layout:update.titleReady") : t("layout:update.titleInProgress")}
        </h2>
        {state.currentVersion && state.newVersion && (
          <p className={styles.versions} data-testid="update-versions">
            <span>v{state.currentVersion}</span>
            <ArrowRight aria-label="→" className={styles.arrow} />
            <span className={styles.newVersion}>v{state.newVersion}</span>
          </p>
        )}
        <p id="update-body" className={styles.body}>
          {ready ? t("layout:update.bodyReady") : t("layout:update.bodyInProgress")}
        </p>
        {/* One region for the whole update, so that its progress and its end are both heard. */}
        <p className="visually-hidden" role="status" data-testid="update-announcement">
          {announcement}
        </p>
        {ready ? (
          <Button
            variant="primary"
            size="lg"
            fullWidth
            icon={<RotateCw />}
            className={styles.restart}
            onClick={() => void window.api.updater.install()}
          >
            {t("layout:update.restart")}
          </Button>
        ) : (
          <div className={styles.progress}>
            <ProgressBar value={barWidth(percent)} label={t("layout:update.downloading")} />
            <div className={styles.progressLine}>
              <span>{t("layout:update.downloading")}</span>
              <span className={styles.percent} data-testid="update-percent">
                {percent}%
              </span>
            </div>
          </div>
        )}
      </div>
    </div>
  );
}
