// The unsent answers of an application, kept in the settings store so they survive a restart.

import type { AnswerMap } from "./answers";

export const DRAFT_SAVE_DELAY_MS = 350;

export interface AnswerDraft {
  userId: string;
  applicationId: string;
  answers: AnswerMap;
  updatedAt: number;
}

export function draftKey(applicationId: string): string {
  return "recruitmentDraft:" + applicationId;
}

/** A stored draft counts only for the same user and the same application. */
export function draftAnswersFor(
  stored: unknown,
  userId: string,
  applicationId: string,
): AnswerMap | null {
  if (typeof stored !== "object" || stored === null) return null;
  const draft = stored as Partial<AnswerDraft>;
  if (draft.userId !== userId || draft.applicationId !== applicationId) return null;
  if (typeof draft.answers !== "object" || draft.answers === null) return null;
  return draft.answers;
}
