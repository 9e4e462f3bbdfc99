import clsx from "clsx";
import { useTranslation } from "react-i18next";
import type { ApplicationRecord } from "@/core/api/records";
import { Badge, Button } from "@/core/widgets";
import { useRemaining } from "../hooks/use_remaining";
import { countdownBoxes } from "../model/countdown";
import styles from "./recruitment.module.css";

const UNITS = ["days", "hours", "minutes", "seconds"] as const;

export function DecisionView({
  application,
  onNewApplication,
}: {
  application: ApplicationRecord;
  onNewApplication(): void;
}) {
  const { t } = useTranslation("recruitment");
  const remaining = useRemaining(application.reapplyAt);

  if (application.status === "ACCEPTED") {
    return (
      <section className={clsx(styles.card, styles.accepted)}>
        <h2 className={styles.heading}>{t("decisionStep.acceptedTitle")}</h2>
        <p className={styles.muted}>{t("decisionStep.acceptedBodyLine1")}</p>
        <p className={styles.muted}>{t("decisionStep.acceptedBodyLine2")}</p>
        <Badge variant="success" dot>
          {t("decisionStep.accessUnlocked")}
        </Badge>
      </section>
    );
  }

  const boxes = countdownBoxes(remaining);
  return (
    <section className={clsx(styles.card, styles.refused)}>
      <h2 className={styles.heading}>
        {application.status === "WRITTEN_REFUSED"
          ? t("decisionStep.writtenRefusedTitle")
          : t("decisionStep.refusedTitle")}
      </h2>
      <span className={styles.label}>{t("decisionStep.refusalReasonLabel")}</span>
      <p className={styles.message}>
        {application.playerMessage || t("decisionStep.noReasonGiven")}
      </p>
      {remaining > 0 ? (
        <>
          <p className={styles.muted}>{t("decisionStep.reapplyIn")}</p>
          <div className={styles.countdown} role="timer">
            {boxes.map((value, index) => (
              <span key={UNITS[index]} className={styles.countdownPart}>
                {index > 0 && <span className={styles.colon}>:</span>}
                <span className={styles.countdownBox}>
                  <strong>{value}</strong>
                  <small>{t(`decisionStep.units.${UNITS[index]}`)}</small>
                </span>
              </span>
            ))}
          </div>
          <Badge variant="danger">{t("decisionStep.newApplicationLocked")}</Badge>
        </>
      ) : (
        <Button variant="primary" onClick={onNewApplication}>
          {t("decisionStep.newApplicationButton")}
        </Button>
      )}
    </section>
  );
}
