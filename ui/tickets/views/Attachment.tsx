import { ImageOff, Paperclip } from "lucide-react";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { releaseMediaOnRemoval } from "@/core/widgets";
import { fetchAttachmentUrl } from "../api/attachment_bytes";
import { attachmentKind } from "../model/attachment_path";
import styles from "./tickets.module.css";

type Bytes = { state: "loading" } | { state: "ready"; url: string } | { state: "failed" };

/**
 * A server attachment's bytes as a local object URL, held while the attachment is displayed and
 * released when it goes. Local "blob:" previews are used as they are.
 */
function useAttachmentBytes(attachment: string): Bytes {
  const local = attachment.startsWith("blob:");
  const [bytes, setBytes] = useState<Bytes>(
    local ? { state: "ready", url: attachment } : { state: "loading" },
  );
  useEffect(() => {
    if (local) {
      setBytes({ state: "ready", url: attachment });
      return;
    }
    const controller = new AbortController();
    let url: string | null = null;
    setBytes({ state: "loading" });
    fetchAttachmentUrl(attachment, controller.signal).then(
      (made) => {
        if (controller.signal.aborted) {
          URL.revokeObjectURL(made);
          return;
        }
        url = made;
        setBytes({ state: "ready", url: made });
      },
      () => {
        if (!controller.signal.aborted) setBytes({ state: "failed" });
      },
    );
    return () => {
      controller.abort();
      if (url) URL.revokeObjectURL(url);
    };
  }, [attachment, local]);
  return bytes;
}

interface AttachmentProps {
  attachment: string;
  index: number;
  /** The media viewer, given the loaded object URL or null while the bytes are not there. */
  onView(url: string | null): void;
}

export function Attachment({ attachment, index, onView }: AttachmentProps) {
  const { t } = useTranslation("tickets");
  const bytes = useAttachmentBytes(attachment);
  const [broken, setBroken] = useState(false);
  const kind = attachmentKind(attachment);
  const label = t("attachments.label", { index });
  const url = bytes.state === "ready" ? bytes.url : null;
  const failed = bytes.state === "failed" || broken;

  if (kind === "image") {
    return (
      <button
        type="button"
        className={styles.imageAttachment}
        onClick={() => onView(url)}
        // The name holds the words on the button: the number, or the unavailable caption with it.
        aria-label={failed ? `${t("attachments.imageUnavailable")} · ${label}` : label}
      >
        {url && !broken ? (
          <img src={url} alt="" onError={() => setBroken(true)} />
        ) : (
          <span
            className={styles.imageFrame}
            data-state={failed ? "failed" : "loading"}
            aria-hidden="true"
          >
            {failed && <ImageOff size={22} />}
          </span>
        )}
        <span className={failed ? styles.unavailable : styles.caption}>
          {failed ? t("attachments.imageUnavailable") : label}
        </span>
      </button>
    );
  }
  if (kind === "video") {
    if (failed)
      return <span className={styles.unavailable}>{t("attachments.videoUnavailable")}</span>;
    if (!url) return <span className={styles.caption}>{t("attachments.videoLoading")}</span>;
    return (
      <video
        ref={releaseMediaOnRemoval}
        className={styles.videoAttachment}
        src={url}
        controls
        preload="metadata"
        onError={() => setBroken(true)}
        aria-label={label}
      />
    );
  }
  return (
    <button type="button" className={styles.fileAttachment} onClick={() => onView(url)}>
      <Paperclip size={14} aria-hidden="true" />
      {label}
    </button>
  );
}
