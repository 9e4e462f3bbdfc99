import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { EmptyState } from "./EmptyState";
import { FailureNotice } from "./FailureNotice";
import { Spinner } from "./Spinner";

/** The part of a Query cache read this widget looks at. */
export interface ReadResult<T> {
  data: T | undefined;
  isError: boolean;
  isFetching: boolean;
  refetch(): unknown;
}

export interface ReadStateProps<T> {
  read: ReadResult<T>;
  /** Whether what the server answered has nothing to show; without it `children` draws every answer. */
  isEmpty?(data: T): boolean;
  /** Shown only when the server answered, and answered nothing. */
  empty?: ReactNode;
  children(data: T): ReactNode;
  /** What stands in while the first answer is on its way; a spinner and "Chargement…" by default. */
  loading?: ReactNode;
  /** What could not be read, when the generic line says too little. */
  failureTitle?: ReactNode;
  compact?: boolean;
}

/**
 * One read's three states: loading, failed with "Réessayer", and the server's answer, empty or
 * not. An answer already shown stays when a later refetch fails.
 */
export function ReadState<T>({
  read,
  isEmpty,
  empty,
  children,
  loading,
  failureTitle,
  compact,
}: ReadStateProps<T>) {
  const { t } = useTranslation("common");
  if (read.data !== undefined) return <>{isEmpty?.(read.data) ? empty : children(read.data)}</>;
  if (read.isError)
    return (
      <FailureNotice
        title={failureTitle}
        compact={compact}
        retrying={read.isFetching}
        onRetry={() => void read.refetch()}
      />
    );
  if (loading) return <>{loading}</>;
  return (
    <div aria-busy="true">
      <EmptyState compact={compact} icon={<Spinner size={22} />} title={t("status.loading")} />
    </div>
  );
}
