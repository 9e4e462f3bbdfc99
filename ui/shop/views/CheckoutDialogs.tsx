import { CheckCircle2, CreditCard, XCircle } from "lucide-react";
import { useId } from "react";
import { useTranslation } from "react-i18next";
import { Button, Dialog } from "@/core/widgets";
import type { CheckoutState } from "../checkout/use_checkout";
import styles from "./shop.module.css";

export function CheckoutWaitingDialog({
  state,
  onReopen,
  onBack,
}: {
  state: CheckoutState;
  onReopen(): void;
  onBack(): void;
}) {
  const { t } = useTranslation("boutique");
  return (
    <Dialog
      open={state.waitingOpen}
      onClose={onBack}
      dismissible={false}
      hideCloseButton
      ariaLabel={t("checkoutWaiting.title")}
    >
      <div className={styles.checkout}>
        <span className={styles.checkoutIcon}>
          <CreditCard size={26} aria-hidden="true" />
        </span>
        <h2>{t("checkoutWaiting.title")}</h2>
        <p className={styles.dialogText}>{t("checkoutWaiting.description")}</p>
        <div className={styles.statusBox} role="status">
          <span className={styles.fieldCaption}>{t("checkoutWaiting.statusLabel")}</span>
          {state.opening ? (
            <span>{t("checkoutWaiting.statusOpening")}</span>
          ) : state.errorKey ? (
            <span className={styles.error}>
              {t("checkoutWaiting.statusError")} {t(state.errorKey)}
            </span>
          ) : (
            <span>{t("checkoutWaiting.statusWaiting")}</span>
          )}
        </div>
        <div className={styles.checkoutActions}>
          {state.paymentUrl && (
            <Button variant="primary" onClick={onReopen}>
              {t("checkoutWaiting.reopenStripe")}
            </Button>
          )}
          <Button variant="secondary" onClick={onBack}>
            {t("checkoutWaiting.backToShop")}
          </Button>
        </div>
      </div>
    </Dialog>
  );
}

export function CheckoutResultDialog({
  result,
  onDismiss,
}: {
  result: "success" | "cancel" | null;
  onDismiss(): void;
}) {
  const { t } = useTranslation("boutique");
  const success = result === "success";
  const prefix = success ? "checkoutResult.success" : "checkoutResult.cancel";
  const outcomeId = useId();
  // The dialog takes the focus when it opens, so its name and this description are what is read out.
  return (
    <Dialog
      open={result !== null}
      onClose={onDismiss}
      ariaLabel={t(`${prefix}Title`)}
      describedBy={outcomeId}
    >
      <div className={`${styles.checkout} ${success ? styles.resultSuccess : styles.resultCancel}`}>
        <span className={styles.checkoutIcon}>
          {success ? (
            <CheckCircle2 size={28} aria-hidden="true" />
          ) : (
            <XCircle size={28} aria-hidden="true" />
          )}
        </span>
        <h2>{t(`${prefix}Title`)}</h2>
        <div id={outcomeId}>
          <p className={styles.resultSubtitle}>{t(`${prefix}Subtitle`)}</p>
          <p className={styles.dialogText}>{t(`${prefix}Body`)}</p>
        </div>
        <Button variant={success ? "primary" : "danger"} fullWidth onClick={onDismiss}>
          {t("checkoutResult.backButton")}
        </Button>
      </div>
    </Dialog>
  );
}
