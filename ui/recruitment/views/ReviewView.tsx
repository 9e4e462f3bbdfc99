import { useTranslation } from "react-i18next";
import { Badge } from "@/core/widgets";
import styles from "./recruitment.module.css";

export function ReviewView() {
  const { t } = useTranslation("recruitment");
  return (
    <section className={styles.card}>
      <h2 className={styles.heading}>{t("reviewPending.title")}</h2>
      <p className={styles.muted}>{t("reviewPending.bodyLine1")}</p>
      <p className={styles.muted}>{t("reviewPending.bodyLine2")}</p>
      <Badge variant="warning" dot>
        {t("reviewPending.statusLabel")}
      </Badge>
    </section>
  );
}
