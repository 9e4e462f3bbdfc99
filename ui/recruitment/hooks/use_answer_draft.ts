import type { MutationStatus } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import type { Answer } from "@/core/api/records";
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
 * and deleted once empty. Store failures are not reported: a failed read is no draft.
 * While the answers are being submitted they are saved at once; once the server has accepted them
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

  const skipFirstSave = useRef(true);
  useEffect(() => {
    skipFirstSave.current = true;
  }, [applicationId, userId]);

  useEffect(() => {
    if (!ready || !applicationId || !userId) return;
    // The load itself is not a change to save.
    if (skipFirstSave.current) {
      skipFirstSave.current = false;
      return;
    }
    if (submitStatus === "success") return;
    const save = () => {
      const key = draftKey(applicationId);
      const write =
        Object.keys(answers).length === 0
          ? window.api.store.delete(key)
          : window.api.store.set(key, {
              userId,
              applicationId,
              answers,
              updatedAt: Date.now(),
            } satisfies AnswerDraft);
      write.catch(() => {
        // A failed write leaves the previous draft; the next change tries again.
      });
    };
    // Written before the submit can delete it, so a submit never answered leaves every answer.
    if (submitStatus === "pending") {
      save();
      return;
    }
    const timer = setTimeout(save, DRAFT_SAVE_DELAY_MS);
    return () => clearTimeout(timer);
  }, [answers, ready, applicationId, userId, submitStatus]);

  return { answers, setAnswers, ready };
}
