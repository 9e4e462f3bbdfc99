// Answers to the dynamic application form.

import type { Answer, FormField } from "@/core/api/records";

const filled = (text: string | null | undefined) => typeof text === "string" && text.trim() !== "";

/** Answered: a non-blank text or link, a non-empty choice list, or a boolean or number slot that is present (null included). */
export function isAnswered(answer: Answer | undefined): boolean {
  if (!answer) return false;
  return (
    filled(answer.valueText) ||
    (Array.isArray(answer.valueChoices) && answer.valueChoices.length > 0) ||
    answer.valueBoolean !== undefined ||
    answer.valueNumber !== undefined ||
    filled(answer.valueFileUrl)
  );
}

const SLOTS = ["valueText", "valueChoices", "valueBoolean", "valueNumber", "valueFileUrl"] as const;

export type AnswerMap = Record<string, Answer>;

export function canSubmitAnswers(fields: readonly FormField[], answers: AnswerMap): boolean {
  return fields.filter((field) => field.required).every((field) => isAnswered(answers[field.id]));
}

/** A server answer copied in with all five slots, as the server sent them. */
export function seedFromServer(serverAnswers: readonly Answer[]): AnswerMap {
  const map: AnswerMap = {};
  for (const answer of serverAnswers) {
    const copy: Answer = { fieldId: answer.fieldId };
    for (const slot of SLOTS)
      if (answer[slot] !== undefined)
        (copy as unknown as Record<string, unknown>)[slot] = answer[slot];
    map[answer.fieldId] = copy;
  }
  return map;
}

/** The whole Answer of a field, carrying only its kind's slot. */
export function answerFor(
  field: FormField,
  value: string | string[] | boolean | number | undefined,
): Answer {
  const answer: Answer = { fieldId: field.id };
  switch (field.fieldType) {
    case "SHORT_TEXT":
    case "LONG_TEXT":
    case "SINGLE_CHOICE":
      answer.valueText = value as string;
      break;
    case "MULTI_CHOICE":
      answer.valueChoices = value as string[];
      break;
    case "BOOLEAN":
      answer.valueBoolean = value as boolean;
      break;
    case "NUMBER":
      // An emptied number input removes the number.
      if (value !== undefined) answer.valueNumber = value as number;
      break;
    case "FILE":
      answer.valueFileUrl = value as string;
      break;
  }
  return answer;
}

/** Toggles a choice; the list keeps the order in which choices were made. */
export function toggleChoice(
  choices: readonly string[] | null | undefined,
  value: string,
): string[] {
  const current = choices ?? [];
  return current.includes(value) ? current.filter((v) => v !== value) : [...current, value];
}

export const LONG_TEXT_MAX = 5000;
export const LONG_TEXT_WARN = 4750;

/** General questions first, then the track's, each sorted by their order. */
export function formSections(fields: readonly FormField[]): {
  general: FormField[];
  specific: FormField[];
} {
  const byOrder = (a: FormField, b: FormField) => a.sortOrder - b.sortOrder;
  return {
    general: fields
      .filter((f) => f.categoryId === null || f.categoryId === undefined)
      .sort(byOrder),
    specific: fields
      .filter((f) => f.categoryId !== null && f.categoryId !== undefined)
      .sort(byOrder),
  };
}
