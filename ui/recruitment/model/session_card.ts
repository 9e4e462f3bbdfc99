// Derived figures of an interview session and the look of the player's participation.

import type { ParticipationRecord, RecruitmentSession } from "@/core/api/records";
import { ACCENT_COLOR } from "@/core/theme/accent";

export interface SessionFigures {
  registered: number;
  capacity: number;
  remaining: number;
  fill: number;
}

export function sessionFigures(
  session: Pick<RecruitmentSession, "maxSlots" | "categories">,
): SessionFigures {
  const categories = session.categories ?? [];
  const registered = categories.reduce((sum, c) => sum + (c.confirmedCount ?? 0), 0);
  const capacity =
    typeof session.maxSlots === "number"
      ? session.maxSlots
      : categories.reduce((sum, c) => sum + (c.maxSlots ?? 0), 0);
  const remaining = Math.max(0, capacity - registered);
  const fill = capacity > 0 ? Math.min(100, Math.round((registered / capacity) * 100)) : 0;
  return { registered, capacity, remaining, fill };
}

export function sortByStart<T extends Pick<RecruitmentSession, "startsAt">>(
  sessions: readonly T[],
): T[] {
  return [...sessions].sort((a, b) => Date.parse(a.startsAt) - Date.parse(b.startsAt));
}

const LOOKS: Record<string, { labelKey: string; color: string }> = {
  WAITLISTED: {
    labelKey: "recruitment:interviewStep.participantStatus.waitlisted",
    color: "#f59e0b",
  },
  CONFIRMED: {
    labelKey: "recruitment:interviewStep.participantStatus.confirmed",
    color: "#22c55e",
  },
  PRESENT: { labelKey: "recruitment:interviewStep.participantStatus.present", color: "#22c55e" },
  IN_WAITING_ROOM: {
    labelKey: "recruitment:interviewStep.participantStatus.inWaitingRoom",
    color: "#f59e0b",
  },
  INTERVIEW_IN_PROGRESS: {
    labelKey: "recruitment:interviewStep.participantStatus.inProgress",
    color: ACCENT_COLOR,
  },
};

export type SessionAction = "cancel" | "register" | "waitlist" | "none";

export interface ParticipationView {
  badge: { labelKey: string; color: string; position?: number } | null;
  hintKey: string | null;
  action: SessionAction;
}

export function participationView(
  participation: ParticipationRecord | null | undefined,
  remaining: number,
): ParticipationView {
  const look = participation ? LOOKS[participation.status] : undefined;
  const hintKey =
    remaining > 0
      ? "recruitment:interviewStep.reserveHint"
      : "recruitment:interviewStep.waitlistHint";
  const badge = look
    ? {
        ...look,
        position:
          participation?.status === "WAITLISTED" &&
          typeof participation.waitlistPosition === "number"
            ? participation.waitlistPosition
            : undefined,
      }
    : null;
  let action: SessionAction;
  if (!participation) action = remaining > 0 ? "register" : "waitlist";
  else if (participation.status === "WAITLISTED" || participation.status === "CONFIRMED")
    action = "cancel";
  else action = "none";
  return { badge, hintKey: badge ? null : hintKey, action };
}
