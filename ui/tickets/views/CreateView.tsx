import { AlertCircle, Send, Upload } from "lucide-react";
import {
  useRef,
  useState,
  type DragEvent,
  type FormEvent,
  type KeyboardEvent,
  type MouseEvent,
} from "react";
import { useTranslation } from "react-i18next";
import { errorMessage } from "@/core/api/error_message";
import { Button, FieldLabel, TextArea, TextField } from "@/core/widgets";
import { useCreateTicket } from "../api/create_ticket";
import {
  MAX_FILES,
  MAX_IMAGE_MB,
  MAX_VIDEO_MB,
  takeFiles,
  type AttachmentError,
} from "../model/attachment_rules";
import { TICKET_TYPES } from "../model/ticket_presentation";
import { FileChips } from "./FileChips";
import { useTypeLabel } from "./StatusBadge";
import { ViewHeader } from "./ViewHeader";
import styles from "./tickets.module.css";

export const MIN_MESSAGE_LENGTH = 10;

interface CreateViewProps {
  projectId: string | null;
  onBack(): void;
  onCreated(): void;
}

export function CreateView({ projectId, onBack, onCreated }: CreateViewProps) {
  const { t } = useTranslation("tickets");
  return (
    <section className={styles.view}>
      <ViewHeader onBack={onBack}>
        <h1 className={styles.viewTitle}>{t("create.title")}</h1>
      </ViewHeader>
      {projectId && <CreateForm projectId={projectId} onCancel={onBack} onCreated={onCreated} />}
    </section>
  );
}

type FormError = { attachment: AttachmentError } | { text: string } | null;

function CreateForm({
  projectId,
  onCancel,
  onCreated,
}: {
  projectId: string;
  onCancel(): void;
  onCreated(): void;
}) {
  const { t } = useTranslation("tickets");
  const typeLabel = useTypeLabel();
  const [type, setType] = useState("");
  const [title, setTitle] = useState("");
  const [message, setMessage] = useState("");
  const [files, setFiles] = useState<File[]>([]);
  const [dragging, setDragging] = useState(false);
  const [error, setError] = useState<FormError>(null);
  const picker = useRef<HTMLInputElement>(null);
  const create = useCreateTicket(projectId);

  const canSubmit = type !== "" && message.length >= MIN_MESSAGE_LENGTH && !create.isPending;

  const take = (batch: Iterable<File>) => {
    const taken = takeFiles(files, batch);
    setFiles(taken.files);
    setError(taken.error ? { attachment: taken.error } : null);
  };

  const submit = (event?: FormEvent) => {
    event?.preventDefault();
    if (!canSubmit) return;
    create.mutate(
      { type, title, description: message, files },
      {
        onSuccess: onCreated,
        onError: (failure) =>
          setError({ text: errorMessage(failure, t("create.errors.submitFailed")) }),
      },
    );
  };

  const onTitleKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") submit(event);
  };

  const openPicker = (event: MouseEvent) => {
    event.stopPropagation();
    picker.current?.click();
  };

  const onDrop = (event: DragEvent) => {
    event.preventDefault();
    setDragging(false);
    take(Array.from(event.dataTransfer.files));
  };

  const errorText =
    error === null
      ? ""
      : "attachment" in error
        ? t(error.attachment.key, error.attachment.params)
        : error.text;

  return (
    <form className={styles.form} onSubmit={submit} noValidate>
      <div className={styles.formRow}>
        <label className={styles.selectField}>
          <FieldLabel>{t("create.fields.category")}</FieldLabel>
          <select
            className={styles.select}
            value={type}
            required
            onChange={(event) => setType(event.target.value)}
          >
            <option value="" disabled>
              {t("create.categoryPlaceholder")}
            </option>
            {TICKET_TYPES.map((value) => (
              <option key={value} value={value}>
                {typeLabel(value)}
              </option>
            ))}
          </select>
        </label>
        <TextField
          label={t("create.fields.title")}
          placeholder={t("create.titlePlaceholder")}
          value={title}
          onChange={(event) => setTitle(event.target.value)}
          onKeyDown={onTitleKey}
        />
      </div>
      <TextArea
        label={t("create.fields.message")}
        placeholder={t("create.messagePlaceholder")}
        rows={6}
        required
        value={message}
        onChange={(event) => setMessage(event.target.value)}
      />
      <div className={styles.attachments}>
        <div className={styles.attachmentsHead}>
          <FieldLabel>{t("create.fields.attachments")}</FieldLabel>
          <span className={styles.filesHint}>
            {t("create.filesHint", {
              count: files.length,
              max: MAX_FILES,
              imageMb: MAX_IMAGE_MB,
              videoMb: MAX_VIDEO_MB,
            })}
          </span>
        </div>
        <div
          className={`${styles.dropzone} ${dragging ? styles.dropzoneActive : ""}`}
          // A press anywhere in the zone opens the picker; the buttons inside give keyboard users the same.
          onClick={() => picker.current?.click()}
          onDragOver={(event) => {
            event.preventDefault();
            setDragging(true);
          }}
          onDragLeave={() => setDragging(false)}
          onDrop={onDrop}
        >
          {files.length === 0 ? (
            <div className={styles.dropzoneEmpty}>
              <Upload size={26} aria-hidden="true" />
              <p>
                {t("create.dropzone.dragText")}{" "}
                <button type="button" className={styles.browse} onClick={openPicker}>
                  {t("create.dropzone.browseText")}
                </button>
              </p>
              <p className={styles.formats}>{t("create.dropzone.formats")}</p>
            </div>
          ) : (
            <FileChips
              files={files}
              canAdd={files.length < MAX_FILES}
              onAdd={openPicker}
              onRemove={(index) => setFiles(files.filter((_, i) => i !== index))}
            />
          )}
          <input
            ref={picker}
            type="file"
            multiple
            accept="image/*,video/*"
            hidden
            data-testid="ticket-file-input"
            onClick={(event) => event.stopPropagation()}
            onChange={(event) => {
              take(Array.from(event.target.files ?? []));
              // Cleared so that the same file can be picked again.
              event.target.value = "";
            }}
          />
        </div>
      </div>
      {errorText !== "" && (
        <p className={styles.formError} role="alert">
          <AlertCircle size={16} aria-hidden="true" />
          {errorText}
        </p>
      )}
      <div className={styles.formActions}>
        <Button variant="ghost" onClick={onCancel}>
          {t("common:actions.cancel")}
        </Button>
        <Button
          type="submit"
          variant="primary"
          disabled={!canSubmit}
          loading={create.isPending}
          icon={<Send size={16} />}
        >
          {create.isPending ? t("create.sending") : t("create.submit")}
        </Button>
      </div>
    </form>
  );
}
