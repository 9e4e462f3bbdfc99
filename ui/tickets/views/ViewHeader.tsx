import { ArrowLeft } from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import styles from "./tickets.module.css";

export function ViewHeader({
  onBack,
  children,
  aside,
}: {
  onBack(): void;
  children: ReactNode;
  aside?: ReactNode;
}) {
  const { t } = useTranslation("tickets");
  return (
    <header className={styles.viewHeader}>
      <button type="button" className={styles.back} onClick={onBack}>
        <ArrowLeft size={16} aria-hidden="true" />
        {t("nav.back")}
      </button>
      <div className={styles.viewHeading}>{children}</div>
      {aside}
    </header>
  );
}
