import { CheckCircle2 } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { errorMessage } from "@/core/api/error_message";
import type { BanRecord } from "@/core/api/records";
import { useSession } from "@/core/session";
import { toast } from "@/core/toasts";
import { Button, Dialog } from "@/core/widgets";
import { contestBan } from "../api/contest_ban";
import { formatLongDateTime } from "@/core/i18n/format";
import { isPermanent, RemainingTime, useMinuteClock } from "./BanPanel";
import styles from "./Hub.module.css";

interface BanDialogProps {
  open: boolean;
  onClose(): void;
  ban: BanRecord;
  hasContestedBan: boolean;
}

export function BanDialog({ open, onClose, ban, hasContestedBan }: BanDialogProps) {
  const { t } = useTranslation();
  const [contesting, setContesting] = useState(false);
  const permanent = isPermanent(ban);
  const now = useMinuteClock(open && !permanent);

  const contest = async () => {
    setContesting(true);
    try {
      await contestBan();
      await useSession.getState().refreshUser();
      toast.success(t("hub:ban.contestSuccessTitle"), t("hub:ban.contestSuccessMessage"));
    } catch (failure) {
      toast.error(
        t("hub:ban.contestErrorTitle"),
        errorMessage(failure, t("hub:ban.contestErrorDefault")),
      );
    } finally {
      setContesting(false);
    }
  };

  return (
    <Dialog
      open={open}
      onClose={onClose}
      title={t(permanent ? "hub:ban.permanent" : "hub:ban.temporary")}
      width={480}
    >
      <dl className={styles.banRows}>
        {ban.reason && (
          <div className={styles.banRow}>
            <dt>{t("hub:ban.reasonLabel")}</dt>
            <dd>{ban.reason}</dd>
          </div>
        )}
        <div className={styles.banRow}>
          <dt>{t("hub:ban.issuedByLabel")}</dt>
          <dd>{ban.issuedBy}</dd>
        </div>
        {!permanent && (
          <>
            <div className={styles.banRow}>
              <dt>{t("hub:ban.timeRemainingLabel")}</dt>
              <dd className={styles.amber}>
                <RemainingTime expiresAt={ban.expiresAt!} now={now} />
              </dd>
            </div>
            <div className={styles.banRow}>
              <dt>{t("hub:ban.expiresLabel")}</dt>
              <dd>{formatLongDateTime(ban.expiresAt!)}</dd>
            </div>
          </>
        )}
      </dl>
      {permanent && (
        <>
          <hr className={styles.separator} />
          {hasContestedBan ? (
            <p className={styles.contested} data-testid="ban-contested">
              <CheckCircle2 size={16} aria-hidden="true" />
              <span>
                <strong>{t("hub:ban.contestSuccessTitle")}</strong> —{" "}
                {t("hub:ban.contestSuccessMessage")}
              </span>
            </p>
          ) : (
            <div className={styles.contestBlock}>
              <p className={styles.disclaimer}>
                {t("hub:ban.disclaimerPre")}
                <strong>{t("hub:ban.disclaimerStrong")}</strong>
                {t("hub:ban.disclaimerPost")}
              </p>
              <Button
                variant="danger"
                fullWidth
                disabled={contesting}
                loading={contesting}
                onClick={() => void contest()}
              >
                {t(contesting ? "hub:ban.contestingButton" : "hub:ban.contestButton")}
              </Button>
            </div>
          )}
        </>
      )}
    </Dialog>
  );
}
