import { Lock } from "lucide-react";
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { apiBaseUrl } from "@/core/api/config";
import { errorMessage } from "@/core/api/error_message";
import { useSession } from "@/core/session";
import { isApiError } from "@/core/api/client";
import { Button, FailureNotice, Spinner } from "@/core/widgets";
import { usePostComment } from "../api/post_comment";
import { useTicket } from "../api/ticket";
import { useTicketStream } from "../live/use_ticket_stream";
import { attachmentOpenAddress } from "../model/attachment_path";
import { replaceReplyFiles } from "../model/attachment_rules";
import { optimisticCommentId } from "../model/ticket_merge";
import { authorLabel, isClosed, isCompact, shortTicketId } from "../model/ticket_presentation";
import { Composer } from "./Composer";
import { MediaViewer } from "./MediaViewer";
import { Message } from "./Message";
import { StatusBadge, useTypeLabel } from "./StatusBadge";
import { useFollowEnd } from "./use_follow_end";
import { ViewHeader } from "./ViewHeader";
import styles from "./tickets.module.css";

/** A ticket the server does not know, or no longer shows to this account. */
function isMissing(error: unknown): boolean {
  return isApiError(error) && (error.status === 404 || error.status === 403);
}

export function DetailView({
  projectId,
  id,
  onBack,
}: {
  projectId: string;
  id: string;
  onBack(): void;
}) {
  const { t } = useTranslation("tickets");
  const typeLabel = useTypeLabel();
  const user = useSession((state) => state.user);
  const token = useSession((state) => state.token);
  const read = useTicket(projectId, id);
  const { data: ticket } = read;
  const postReply = usePostComment(projectId, id);
  useTicketStream(projectId, id, token);

  const [text, setText] = useState("");
  const [files, setFiles] = useState<File[]>([]);
  const [replyError, setReplyError] = useState("");
  const [viewing, setViewing] = useState<string | null>(null);
  const textArea = useRef<HTMLTextAreaElement>(null);
  const end = useRef<HTMLDivElement>(null);
  const commentCount = ticket?.comments?.length;
  const firstScroll = useRef(true);

  const conversation = useRef<HTMLDivElement>(null);
  const following = useFollowEnd(conversation, end);

  // Jump to the end when the ticket first arrives, glide there whenever the comments change.
  useLayoutEffect(() => {
    if (commentCount === undefined) return;
    following.current = true;
    end.current?.scrollIntoView?.({
      behavior: firstScroll.current ? "auto" : "smooth",
      block: "end",
    });
    firstScroll.current = false;
  }, [commentCount, following]);

  // Local previews of unconfirmed replies, by comment id: each lives as long as its comment is shown,
  // whatever the re-read after the send does.
  const previews = useRef(new Map<string, string[]>());
  useEffect(() => {
    const shown = new Set((ticket?.comments ?? []).map((comment) => comment.id));
    for (const [commentId, urls] of previews.current) {
      if (shown.has(commentId)) continue;
      urls.forEach((url) => URL.revokeObjectURL(url));
      previews.current.delete(commentId);
    }
  }, [ticket?.comments]);
  useEffect(() => {
    const held = previews.current;
    return () => {
      for (const urls of held.values()) urls.forEach((url) => URL.revokeObjectURL(url));
      held.clear();
    };
  }, []);

  const send = async () => {
    const content = text.trim();
    const replyFiles = files;
    const optimisticId = optimisticCommentId(Date.now());
    const filePreviews = replyFiles.map((file) => URL.createObjectURL(file));
    previews.current.set(optimisticId, filePreviews);
    setReplyError("");
    setText("");
    setFiles([]);
    try {
      await postReply.mutateAsync({
        content,
        files: replyFiles,
        optimisticId,
        // An object URL has no extension to tell a picture from a video; the file's name after "#"
        // gives it one, and the browser ignores that part when it reads the bytes.
        previews: filePreviews.map(
          (url, index) => `${url}#${encodeURIComponent(replyFiles[index]!.name)}`,
        ),
        author: user,
      });
    } catch (failure) {
      // A failed reply puts the text and files back, with the reason, so the user can send again.
      setText(content);
      setFiles(replyFiles);
      setReplyError(errorMessage(failure, t("detail.sendFailed")));
    }
  };
  const sending = postReply.isPending;

  // The composer is disabled during a send; the cursor goes back to it once the send is over.
  const wasSending = useRef(false);
  useEffect(() => {
    if (wasSending.current && !sending) textArea.current?.focus();
    wasSending.current = sending;
  }, [sending]);

  // Leaving the view drops an open viewer's address.
  useEffect(() => () => setViewing(null), []);

  const closed = ticket ? isClosed(ticket.status) : false;
  const comments = ticket?.comments ?? [];
  const view = (url: string | null, attachment: string) =>
    setViewing(url ?? attachmentOpenAddress(attachment, apiBaseUrl));

  return (
    <section className={`${styles.view} ${styles.detail}`}>
      <ViewHeader
        onBack={onBack}
        aside={ticket && <span className={styles.mono}>{shortTicketId(ticket.id)}</span>}
      >
        {ticket ? (
          <>
            <h1 className={styles.detailTitle}>
              {typeLabel(ticket.type)}
              {ticket.title ? ` — ${ticket.title}` : ""}
            </h1>
            <StatusBadge status={ticket.status} />
          </>
        ) : (
          <h1 className={styles.detailTitle}>{t("detail.fallbackTitle")}</h1>
        )}
      </ViewHeader>
      <div
        ref={conversation}
        className={styles.conversation}
        aria-live="polite"
        data-testid="conversation"
      >
        {!ticket && read.isError ? (
          <FailureNotice
            title={t("detail.unavailableTitle")}
            message={isMissing(read.error) ? t("detail.unavailableMissing") : undefined}
            onRetry={() => void read.refetch()}
            retrying={read.isFetching}
            action={
              <Button size="sm" variant="ghost" onClick={onBack}>
                {t("detail.backToList")}
              </Button>
            }
          />
        ) : !ticket ? (
          <div className={styles.centered}>
            <Spinner size={22} />
          </div>
        ) : (
          <>
            <Message
              own
              internal={false}
              label={t("detail.you")}
              date={ticket.createdAt}
              content={ticket.description}
              files={ticket.files ?? []}
              compact={false}
              opening
              onView={view}
            />
            {comments.map((comment, index) => {
              const label = authorLabel(comment, user?.id);
              return (
                <Message
                  key={comment.id}
                  own={label.kind === "you"}
                  internal={comment.internal}
                  label={
                    label.kind === "you"
                      ? t("detail.you")
                      : label.kind === "name"
                        ? label.text
                        : t("detail.staffFallback")
                  }
                  date={comment.createdAt}
                  content={comment.content}
                  files={comment.files ?? []}
                  compact={isCompact(comments, index)}
                  onView={view}
                />
              );
            })}
            {closed && (
              <p className={styles.closedBanner}>
                <Lock size={14} aria-hidden="true" />
                {ticket.status === "REFUSED"
                  ? t("detail.closedBannerRefused")
                  : t("detail.closedBannerClosed")}
              </p>
            )}
          </>
        )}
        <div ref={end} />
      </div>
      {ticket && !closed && (
        <Composer
          ref={textArea}
          text={text}
          files={files}
          sending={sending}
          error={replyError}
          onText={setText}
          onFiles={setFiles}
          onPick={(picked) => {
            const taken = replaceReplyFiles(picked);
            setFiles(taken.files);
            setReplyError(taken.error ? t(taken.error.key, taken.error.params) : "");
          }}
          onSend={() => void send()}
        />
      )}
      {viewing && <MediaViewer src={viewing} onClose={() => setViewing(null)} />}
    </section>
  );
}
