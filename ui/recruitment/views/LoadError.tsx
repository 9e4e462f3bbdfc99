import { useTranslation } from "react-i18next";
import { Button } from "@/core/widgets";
import styles from "./recruitment.module.css";

interface LoadErrorProps {
  message: string;
  retrying: boolean;
  onRetry(): void;
}

/** A read the page cannot go on without has failed: say which, and offer to read it again. */
export function LoadError({ message, retrying, onRetry }: LoadErrorProps) {
  const { t } = useTranslation("recruitment");
  return (
    <div className={styles.loadError} role="alert">
      <p>{message}</p>
      <Button variant="ghost" size="sm" loading={retrying} disabled={retrying} onClick={onRetry}>
        {t("retry")}
      </Button>
    </div>
  );
}
