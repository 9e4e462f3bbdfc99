import { TriangleAlert } from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "./Button";
import { EmptyState } from "./EmptyState";

export interface FailureNoticeProps {
  /** What could not be done; the catalogue's "could not be loaded" when left out. */
  title?: ReactNode;
  message?: ReactNode;
  onRetry(): void;
  /** The retry is on its way: the button spins and waits. */
  retrying?: boolean;
  /** A second way out beside the retry (back to a list). */
  action?: ReactNode;
  compact?: boolean;
}

/** Something failed where content should be: say so (never as emptiness) and offer "Réessayer". */
export function FailureNotice({
  title,
  message,
  onRetry,
  retrying = false,
  action,
  compact,
}: FailureNoticeProps) {
  const { t } = useTranslation("common");
  return (
    <div role="alert" data-testid="failure-notice">
      <EmptyState
        compact={compact}
        icon={<TriangleAlert size={22} />}
        title={title ?? t("failure.loadTitle")}
        message={message ?? t("failure.loadBody")}
        action={
          <>
            <Button size="sm" variant="secondary" loading={retrying} onClick={onRetry}>
              {t("actions.retry")}
            </Button>
            {action}
          </>
        }
      />
    </div>
  );
}
