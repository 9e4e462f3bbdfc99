import { useState } from "react";
import { useTranslation } from "react-i18next";
import { RefreshCw } from "lucide-react";
import type { SanctionsRecord } from "@/core/api/records";
import { formatDateTime } from "@/core/i18n/format";
import { useShownProject } from "@/core/project";
import { Button } from "@/core/widgets";
import { useMySanctions } from "../../api/my_sanctions";
import { activityLabel } from "../activity_label";
import {
  banKind,
  shownWhitelistStatus,
  warningsAccent,
  whitelistCard,
  type Accent,
} from "../sanctions_view";
import styles from "./tabs.module.css";

/** What a failed first read leaves on screen: no ban, no warnings, no events. */
const EMPTY: SanctionsRecord = {
  whitelistStatus: "none",
  activeBan: null,
  warnings: [],
  events: [],
};

function FigureCard({ label, value, accent }: { label: string; value: string; accent: Accent }) {
  return (
    <div className={styles.figure} data-accent={accent}>
      <span className={styles.figureLabel}>{label}</span>
      <span className={styles.figureValue}>{value}</span>
    </div>
  );
}

export function SanctionsTab() {
  const { t } = useTranslation(["settings", "activity"]);
  const project = useShownProject();
  const sanctions = useMySanctions();
  // Only a refresh the user asked for spins the button; the 10 s ticks stay quiet.
  const [refreshing, setRefreshing] = useState(false);
  const refresh = () => {
    setRefreshing(true);
    void sanctions.refetch().finally(() => setRefreshing(false));
  };

  const record = sanctions.data ?? EMPTY;
  const warnings = record.warnings ?? [];
  const events = record.events ?? [];
  const ban = record.activeBan ?? null;
  const kind = banKind(record);
  const whitelist = whitelistCard(shownWhitelistStatus(project, sanctions.data ?? null));

  return (
    <div className={styles.tab}>
      <header className={styles.tabHeader}>
        <div>
          <h2 className={styles.tabTitle}>{t("sanctions.title")}</h2>
          <p className={styles.hint}>{t("sanctions.subtitle")}</p>
        </div>
        <Button
          size="sm"
          variant="secondary"
          icon={<RefreshCw size={14} />}
          loading={refreshing}
          onClick={refresh}
        >
          {t("sanctions.refresh")}
        </Button>
      </header>

      {sanctions.isPending ? (
        <div className={styles.placeholders} aria-busy="true">
          {[0.85, 0.7, 0.55].map((opacity) => (
            <div key={opacity} className={styles.placeholder} style={{ opacity }} />
          ))}
        </div>
      ) : (
        <>
          <div className={styles.figures}>
            <FigureCard
              label={t("sanctions.whitelist")}
              value={t(whitelist.key)}
              accent={whitelist.accent}
            />
            <FigureCard
              label={t("sanctions.activeBan")}
              value={t(
                kind === "temporary"
                  ? "sanctions.banTemporary"
                  : kind === "permanent"
                    ? "sanctions.banPermanent"
                    : "sanctions.banNone",
              )}
              accent={kind === "none" ? "green" : "red"}
            />
            <FigureCard
              label={t("sanctions.warnings")}
              value={String(warnings.length)}
              accent={warningsAccent(warnings.length)}
            />
          </div>

          <section className={styles.group}>
            <h3 className={styles.groupTitle}>{t("sanctions.currentState")}</h3>
            {ban ? (
              <div className={styles.box} data-tone="red">
                <p className={styles.boxTitle}>
                  {t(
                    ban.expiresAt
                      ? "sanctions.activeBanTemporaryTitle"
                      : "sanctions.activeBanPermanentTitle",
                  )}
                </p>
                {ban.reason && <p className={styles.boxText}>{ban.reason}</p>}
                <p className={styles.boxSmall}>
                  {ban.expiresAt
                    ? t("sanctions.issuedByUntil", {
                        name: ban.issuedBy,
                        date: formatDateTime(ban.expiresAt),
                      })
                    : t("sanctions.issuedBy", { name: ban.issuedBy })}
                </p>
              </div>
            ) : (
              <div className={styles.box} data-tone="green">
                <p className={styles.boxText}>{t("sanctions.noActiveSanction")}</p>
              </div>
            )}
          </section>

          <section className={styles.group}>
            <h3 className={styles.groupTitle}>{t("sanctions.warnings")}</h3>
            {warnings.length === 0 ? (
              <p className={styles.empty}>{t("sanctions.noWarnings")}</p>
            ) : (
              <ul className={styles.list}>
                {warnings.map((warning) => (
                  <li key={warning.id} className={styles.box} data-tone="amber">
                    <p className={styles.boxText}>{warning.reason}</p>
                    <p className={styles.boxSmall}>
                      {t("sanctions.issuedByUntil", {
                        name: warning.issuedBy,
                        date: formatDateTime(warning.createdAt),
                      })}
                    </p>
                  </li>
                ))}
              </ul>
            )}
          </section>

          <section className={styles.group}>
            <h3 className={styles.groupTitle}>{t("sanctions.recentHistory")}</h3>
            {events.length === 0 ? (
              <p className={styles.empty}>{t("sanctions.noRecentEvents")}</p>
            ) : (
              <ul className={styles.list}>
                {events.map((event) => (
                  <li key={event.id} className={styles.box} data-tone="plain">
                    <div className={styles.eventHead}>
                      <span className={styles.eventLabel}>
                        {activityLabel(event.action, (key) => t(key))}
                      </span>
                      <time className={styles.eventDate} dateTime={event.createdAt}>
                        {formatDateTime(event.createdAt)}
                      </time>
                    </div>
                    <p className={styles.boxText}>{event.message}</p>
                  </li>
                ))}
              </ul>
            )}
          </section>
        </>
      )}
    </div>
  );
}
