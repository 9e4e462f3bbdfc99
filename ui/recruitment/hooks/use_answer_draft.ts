import type { MutationStatus } from "@tanstack/react-query";
import { useCallback, useEffect, useRef, useState } from "react";
import type { Answer } from "@/core/api/records";
import { onBeforeWindowClose } from "@/core/shell";
import {
  DRAFT_SAVE_DELAY_MS,
  draftAnswersFor,
  draftKey,
  type AnswerDraft,
} from "../model/answer_draft";
import { seedFromServer, type AnswerMap } from "../model/answers";

/**
 * The unsent answers of one application, kept in the settings store so they survive a restart.
 * Loaded when the application or the user changes (only a draft of the same user and application
 * counts), seeded from the server's answers when there is none, saved 350 ms after the last change
 * and deleted once empty; a change still waiting is written at once when the form closes.
 * Store failures are not reported: a failed read is no draft. While the answers are being
 * submitted they are saved at once; once the server has accepted them they are emptied and
 * nothing is saved again, since the submit has deleted the draft (useSubmitApplication).
 */
export function useAnswerDraft(
  applicationId: string | null,
  userId: string | null,
  serverAnswers: readonly Answer[],
  submitStatus: MutationStatus,
) {
  const [answers, setAnswers] = useState<AnswerMap>({});
  const [ready, setReady] = useState(false);
  const server = useRef(serverAnswers);
  server.current = serverAnswers;

  useEffect(() => {
    setAnswers({});
    setReady(false);
    if (!applicationId || !userId) {
      setReady(true);
      return;
    }
    let current = true;
    const seed = (loaded: AnswerMap | null) => {
      if (!current) return; // the application or the user changed meanwhile
      const taken = loaded ?? {};
      setAnswers(
        Object.keys(taken).length === 0 && server.current.length > 0
          ? seedFromServer(server.current)
          : taken,
      );
      setReady(true);
    };
    window.api.store
      .get<AnswerDraft>(draftKey(applicationId))
      .then((stored) => seed(draftAnswersFor(stored, userId, applicationId)))
      .catch(() => seed(null));
    return () => {
      current = false;
    };
  }, [applicationId, userId]);

  // The write the last change asked for and that has not reached the store yet.
  const pending = useRef<{ key: string; draft: AnswerDraft | null } | null>(null);
  const flush = useCallback(async () => {
    const save = pending.current;
    pending.current = null;
    if (!save) return;
    try {
      await (save.draft
        ? window.api.store.set(save.key, save.draft)
        : window.api.store.delete(save.key));
    } catch {
      // A failed write leaves the previous draft; the next change tries again.
    }
  }, []);

  // Leaving loses nothing: the form closing (a track change, another page), another application
  // or user, the window closing from the title bar, or the page going away write what is pending.
  useEffect(() => {
    const onPageHide = () => void flush();
    window.addEventListener("pagehide", onPageHide);
    const offBeforeClose = onBeforeWindowClose(flush);
    return () => {
      window.removeEventListener("pagehide", onPageHide);
      offBeforeClose();
      void flush();
    };
  }, [applicationId, userId, flush]);

  const skipFirstSave = useRef(true);
  useEffect(() => {
    skipFirstSave.current = true;
  }, [applicationId, userId]);

  // The submit went through and deleted the draft: nothing of it stays, on disk or here.
  useEffect(() => {
    if (submitStatus !== "success") return;
    pending.current = null;
    setAnswers({});
  }, [submitStatus]);

  useEffect(() => {
    if (!ready || !applicationId || !userId) return;
    // The load itself is not a change to save.
    if (skipFirstSave.current) {
      skipFirstSave.current = false;
      return;
    }
    if (submitStatus === "success") return;
    pending.current = {
      key: draftKey(applicationId),
      draft:
        Object.keys(answers).length === 0
          ? null
          : { userId, applicationId, answers, updatedAt: Date.now() },
    };
    // Written before the submit can delete it, so a submit never answered leaves every answer.
    if (submitStatus === "pending") {
      void flush();
      return;
    }
    const timer = setTimeout(() => void flush(), DRAFT_SAVE_DELAY_MS);
    return () => clearTimeout(timer);
  }, [answers, ready, applicationId, userId, submitStatus, flush]);

  return { answers, setAnswers, ready };
}
