import clsx from "clsx";
import { Lock } from "lucide-react";
import { useTranslation } from "react-i18next";
import { formatDate } from "@/core/i18n/format";
import { Attachment } from "./Attachment";
import styles from "./tickets.module.css";

interface MessageProps {
  own: boolean;
  internal: boolean;
  label: string;
  date: string;
  content: string;
  files: readonly string[];
  compact: boolean;
  opening?: boolean;
  onView(url: string | null, attachment: string): void;
}

export function Message({
  own,
  internal,
  label,
  date,
  content,
  files,
  compact,
  opening,
  onView,
}: MessageProps) {
  const { t } = useTranslation("tickets");
  return (
    <article className={clsx(styles.message, own && styles.own, compact && styles.compact)}>
      {!compact && (
        <header className={styles.messageHeader}>
          {internal ? (
            <span className={styles.internalLabel}>
              <Lock size={12} aria-hidden="true" />
              {t("detail.staffInternal")}
            </span>
          ) : (
            <span className={styles.author}>{label}</span>
          )}
          <span className={styles.messageDate}>{formatDate(date)}</span>
          {opening && <span className={styles.openingTag}>{t("detail.opening")}</span>}
        </header>
      )}
      <div
        className={clsx(
          styles.bubble,
          internal ? styles.bubbleInternal : own ? styles.bubbleOwn : styles.bubbleOther,
        )}
      >
        {content !== "" && <p className={styles.bubbleText}>{content}</p>}
        {files.length > 0 && (
          <div className={styles.bubbleFiles}>
            {files.map((file, index) => (
              <Attachment
                key={`${file}-${index}`}
                attachment={file}
                index={index + 1}
                onView={(url) => onView(url, file)}
              />
            ))}
          </div>
        )}
      </div>
    </article>
  );
}
