import clsx from "clsx";
import { AlertCircle, Paperclip, Send, X } from "lucide-react";
import { forwardRef, useId, useLayoutEffect, useRef, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { Spinner } from "@/core/widgets";
import { PICKER_ACCEPT } from "../model/attachment_rules";
import styles from "./tickets.module.css";

const MAX_HEIGHT_PX = 120;

interface ComposerProps {
  text: string;
  files: readonly File[];
  sending: boolean;
  /** Why the last pick or the last reply was refused; empty when nothing was. */
  error: string;
  onText(text: string): void;
  onFiles(files: File[]): void;
  /** A pick from the file picker, to be checked. */
  onPick(files: File[]): void;
  onSend(): void;
}

export function canSendReply(text: string, files: readonly File[], sending: boolean): boolean {
  return !sending && (text.trim() !== "" || files.length > 0);
}

export const Composer = forwardRef<HTMLTextAreaElement, ComposerProps>(function Composer(
  { text, files, sending, error, onText, onFiles, onPick, onSend },
  ref,
) {
  const { t } = useTranslation("tickets");
  const picker = useRef<HTMLInputElement>(null);
  const area = useRef<HTMLTextAreaElement | null>(null);
  const canSend = canSendReply(text, files, sending);
  const errorId = useId();

  // One row to start, growing with the text up to 120 px.
  useLayoutEffect(() => {
    const node = area.current;
    if (!node) return;
    node.style.height = "auto";
    node.style.height = `${Math.min(node.scrollHeight, MAX_HEIGHT_PX)}px`;
  }, [text]);

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== "Enter" || event.shiftKey) return;
    event.preventDefault();
    if (canSend) onSend();
  };

  return (
    <div className={styles.composer}>
      {error !== "" && (
        <p className={styles.formError} role="alert" id={errorId}>
          <AlertCircle size={16} aria-hidden="true" />
          {error}
        </p>
      )}
      {files.length > 0 && (
        <div className={styles.replyFiles}>
          {files.map((file, index) => (
            <button
              key={`${file.name}-${index}`}
              type="button"
              className={styles.chip}
              onClick={() => onFiles(files.filter((_, i) => i !== index))}
              aria-label={`${t("common:actions.close")} ${file.name}`}
            >
              <Paperclip size={12} aria-hidden="true" />
              <span className={styles.chipName}>{file.name}</span>
              <X size={12} aria-hidden="true" />
            </button>
          ))}
        </div>
      )}
      <div className={styles.composerRow}>
        <textarea
          ref={(node) => {
            area.current = node;
            if (typeof ref === "function") ref(node);
            else if (ref) ref.current = node;
          }}
          className={styles.composerText}
          rows={1}
          value={text}
          placeholder={t("detail.messagePlaceholder")}
          aria-label={t("detail.messagePlaceholder")}
          aria-invalid={error !== "" || undefined}
          aria-describedby={error !== "" ? errorId : undefined}
          // One reply at a time: text typed during a send would be lost when a failure restores the reply.
          disabled={sending}
          onChange={(event) => onText(event.target.value)}
          onKeyDown={onKeyDown}
        />
        <button
          type="button"
          className={clsx(styles.composerButton, files.length > 0 && styles.composerButtonActive)}
          title={t("detail.attachButtonTitle")}
          aria-label={t("detail.attachButtonTitle")}
          disabled={sending}
          onClick={() => picker.current?.click()}
        >
          <Paperclip size={18} aria-hidden="true" />
        </button>
        <button
          type="button"
          className={clsx(styles.composerButton, styles.sendButton)}
          aria-label={t("detail.send")}
          title={t("detail.send")}
          disabled={!canSend}
          onClick={onSend}
        >
          {sending ? <Spinner size={16} /> : <Send size={18} aria-hidden="true" />}
        </button>
        <input
          ref={picker}
          type="file"
          multiple
          hidden
          accept={PICKER_ACCEPT}
          data-testid="reply-file-input"
          onChange={(event) => {
            onPick(Array.from(event.target.files ?? []));
            event.target.value = "";
          }}
        />
      </div>
    </div>
  );
});
