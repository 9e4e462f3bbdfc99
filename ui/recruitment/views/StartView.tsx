import { useTranslation } from "react-i18next";
import { Button } from "@/core/widgets";
import styles from "./recruitment.module.css";

interface StartViewProps {
  revokedNote: string | null | undefined;
  revoked: boolean;
  starting: boolean;
  onStart(): void;
}

export function StartView({ revoked, revokedNote, starting, onStart }: StartViewProps) {
  const { t } = useTranslation("recruitment");
  return (
    <section className={styles.card}>
      {revoked && (
        <p className={styles.revoked} role="alert">
          {revokedNote
            ? t("page.startView.revokedMessageWithNote", { note: revokedNote })
            : t("page.startView.revokedMessage")}
        </p>
      )}
      <Button variant="primary" size="lg" disabled={starting} onClick={onStart}>
        {starting ? t("common:status.loading") : t("page.startView.startButton")}
      </Button>
    </section>
  );
}
