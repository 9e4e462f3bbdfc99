import type { RulesDocument, RulesSection } from "@/core/api/records";

/** The sections to show: the categories, else one section of the whole text, else none. */
export function rulesSections(
  document: RulesDocument | null | undefined,
  wholeTitle: string,
): RulesSection[] {
  if (Array.isArray(document?.categories) && document.categories.length > 0)
    return document.categories;
  if (document?.content) return [{ title: wholeTitle, content: document.content }];
  return [];
}

export const twoDigits = (n: number) => String(n).padStart(2, "0");

export const ruleAnchor = (index: number) => `rule-${index}`;
