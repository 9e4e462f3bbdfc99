// Which view the recruitment page shows for the player's application, and the step tracker's states.

import type { ApplicationRecord, RecruitmentType } from "@/core/api/records";

export type Stage = "start" | "category" | "form" | "review" | "interview" | "decision";
export type StepState = "done" | "current" | "pending" | "locked" | "refused";
export type StepId = "candidature" | "etude" | "entretien" | "decision";

export const STEPS: readonly { id: StepId; labelKey: string }[] = [
  { id: "candidature", labelKey: "recruitment:page.steps.application" },
  { id: "etude", labelKey: "recruitment:page.steps.review" },
  { id: "entretien", labelKey: "recruitment:page.steps.interview" },
  { id: "decision", labelKey: "recruitment:page.steps.decision" },
];

export interface ApplicationStage {
  stage: Stage;
  steps: [StepState, StepState, StepState, StepState];
}

const AT_START: ApplicationStage["steps"] = ["current", "pending", "pending", "pending"];

/**
 * A draft without a track waits for one only while a track can be chosen: with every track
 * closed it goes on to the general questions, as the Category step's "Commencer" promises.
 */
export function applicationStage(
  active: ApplicationRecord | null,
  typeHasOpenCategories: boolean,
): ApplicationStage {
  if (!active) return { stage: "start", steps: AT_START };
  switch (active.status) {
    case "DRAFT":
      return {
        stage: active.categoryId === null && typeHasOpenCategories ? "category" : "form",
        steps: AT_START,
      };
    case "CHANGES_REQUESTED":
      return { stage: "form", steps: AT_START };
    case "SUBMITTED":
    case "IN_REVIEW":
      return { stage: "review", steps: ["done", "current", "locked", "pending"] };
    case "WRITTEN_VALIDATED":
      return { stage: "interview", steps: ["done", "done", "current", "pending"] };
    case "ACCEPTED":
      return { stage: "decision", steps: ["done", "done", "done", "done"] };
    case "REFUSED":
    case "WRITTEN_REFUSED":
      return { stage: "decision", steps: ["refused", "refused", "refused", "refused"] };
    default:
      return { stage: "start", steps: AT_START };
  }
}

export const WHITELIST_EFFECT = "GRANT_WHITELIST";

export function whitelistType(
  types: readonly RecruitmentType[] | undefined,
): RecruitmentType | undefined {
  return (types ?? []).find((type) => type.effectOnAccept === WHITELIST_EFFECT);
}

/** The newest application of the Whitelist type. */
export function latestApplication(
  applications: readonly ApplicationRecord[] | undefined,
  typeId: string,
): ApplicationRecord | null {
  let latest: ApplicationRecord | null = null;
  for (const application of applications ?? []) {
    if (application.typeId !== typeId) continue;
    if (!latest || Date.parse(application.createdAt) > Date.parse(latest.createdAt))
      latest = application;
  }
  return latest;
}

/** Accepted once, but the project's whitelist has since been withdrawn. */
export function isRevoked(
  latest: ApplicationRecord | null,
  projectWhitelistStatus: string | undefined | null,
  projectShown: boolean,
): boolean {
  return latest?.status === "ACCEPTED" && projectShown && projectWhitelistStatus !== "accepted";
}

export function activeApplication(
  latest: ApplicationRecord | null,
  revoked: boolean,
): ApplicationRecord | null {
  if (!latest || revoked) return null;
  if (hasEnded(latest)) return null;
  return latest;
}

/** Withdrawn, or moved elsewhere by the staff: the page ignores it and its draft is never read again. */
export function hasEnded(application: ApplicationRecord): boolean {
  return application.status === "WITHDRAWN" || application.status === "TRANSFERRED";
}
