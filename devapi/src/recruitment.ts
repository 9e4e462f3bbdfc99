// Recruitment rules: answers, submission, the staff's decisions and their effect on the whitelist,
// and interview sessions with their capacities and waitlists.
import type {
  Answer,
  ApplicationRecord,
  ApplicationStatus,
  FormField,
  ParticipationRecord,
  RecruitmentSession,
} from "../../ui/core/api/records.ts";
import { HttpError, fail, text, type Text } from "./http.ts";
import type { State } from "./state.ts";
import type { Account } from "./state/accounts.ts";
import type { ApplicationState, InterviewSession } from "./state/recruitment.ts";

export const WHITELIST_EFFECT = "GRANT_WHITELIST";

/** What the staff may do from each status; the player's own submit is not a staff move. */
export function staffMoves(
  status: ApplicationStatus,
  requiresSession: boolean,
): ApplicationStatus[] {
  const decide: ApplicationStatus[] = requiresSession ? [] : ["ACCEPTED", "REFUSED"];
  switch (status) {
    case "DRAFT":
    case "CHANGES_REQUESTED":
      return ["WITHDRAWN"];
    case "SUBMITTED":
    case "IN_REVIEW":
      return [
        ...(status === "SUBMITTED" ? ["IN_REVIEW" as const] : []),
        "CHANGES_REQUESTED",
        "WRITTEN_VALIDATED",
        "WRITTEN_REFUSED",
        ...decide,
        "WITHDRAWN",
      ];
    case "WRITTEN_VALIDATED":
      return ["ACCEPTED", "REFUSED", "WITHDRAWN"];
    case "ACCEPTED":
      return ["TRANSFERRED"];
    default:
      return [];
  }
}

export const ACTIVE_STATUSES: readonly ApplicationStatus[] = [
  "DRAFT",
  "SUBMITTED",
  "IN_REVIEW",
  "CHANGES_REQUESTED",
  "WRITTEN_VALIDATED",
];

export function latestApplication(
  state: State,
  userId: string,
  typeId: string,
): ApplicationState | undefined {
  return state.applications
    .filter((a) => a.userId === userId && a.app.typeId === typeId)
    .sort((a, b) => b.app.createdAt.localeCompare(a.app.createdAt))[0];
}

/** The form as asked for one track: the general questions plus that track's. */
export function formFor(state: State, typeId: string, categoryId: string | null): FormField[] {
  return (state.forms.get(typeId) ?? [])
    .filter((f) => f.categoryId === null || f.categoryId === categoryId)
    .sort((a, b) => a.sortOrder - b.sortOrder);
}

export function isAnswered(answer: Answer | undefined): boolean {
  if (!answer) return false;
  return Boolean(
    (typeof answer.valueText === "string" && answer.valueText.trim() !== "") ||
    (Array.isArray(answer.valueChoices) && answer.valueChoices.length > 0) ||
    "valueBoolean" in answer ||
    "valueNumber" in answer ||
    (typeof answer.valueFileUrl === "string" && answer.valueFileUrl.trim() !== ""),
  );
}

/** Checks each Answer's shape against the type's questions; every problem is listed. */
export function parseAnswers(state: State, typeId: string, input: unknown): Answer[] {
  if (!Array.isArray(input))
    throw fail(
      400,
      "Le champ « answers » doit être une liste.",
      'The field "answers" must be a list.',
    );
  const fields = new Map((state.forms.get(typeId) ?? []).map((f) => [f.id, f]));
  const problems: Text[] = [];
  const answers: Answer[] = [];
  for (const raw of input) {
    if (!raw || typeof raw !== "object" || Array.isArray(raw)) {
      problems.push(text("Chaque réponse doit être un objet.", "Each answer must be an object."));
      continue;
    }
    const item = raw as Record<string, unknown>;
    const field = typeof item.fieldId === "string" ? fields.get(item.fieldId) : undefined;
    if (!field) {
      problems.push(
        text(
          `Question inconnue : ${String(item.fieldId)}`,
          `Unknown question: ${String(item.fieldId)}`,
        ),
      );
      continue;
    }
    const answer: Answer = { fieldId: field.id };
    const wrong = (slot: string) =>
      problems.push(
        text(
          `Réponse invalide (${slot}) pour « ${field.label} ».`,
          `Invalid answer (${slot}) for "${field.label}".`,
        ),
      );
    if ("valueText" in item) {
      if (
        item.valueText === null ||
        (typeof item.valueText === "string" && item.valueText.length <= 5000)
      )
        answer.valueText = item.valueText;
      else wrong("valueText");
    }
    if ("valueChoices" in item) {
      const allowed = new Set((field.options ?? []).map((o) => o.value));
      const choices = item.valueChoices;
      if (choices === null) answer.valueChoices = null;
      else if (
        Array.isArray(choices) &&
        choices.every((c) => typeof c === "string" && (allowed.size === 0 || allowed.has(c)))
      )
        answer.valueChoices = choices;
      else wrong("valueChoices");
    }
    if ("valueBoolean" in item) {
      if (item.valueBoolean === null || typeof item.valueBoolean === "boolean")
        answer.valueBoolean = item.valueBoolean;
      else wrong("valueBoolean");
    }
    if ("valueNumber" in item) {
      if (
        item.valueNumber === null ||
        (typeof item.valueNumber === "number" && Number.isFinite(item.valueNumber))
      )
        answer.valueNumber = item.valueNumber;
      else wrong("valueNumber");
    }
    if ("valueFileUrl" in item) {
      if (
        item.valueFileUrl === null ||
        (typeof item.valueFileUrl === "string" && item.valueFileUrl.length <= 2000)
      )
        answer.valueFileUrl = item.valueFileUrl;
      else wrong("valueFileUrl");
    }
    if (
      field.fieldType === "SINGLE_CHOICE" &&
      typeof answer.valueText === "string" &&
      answer.valueText !== ""
    ) {
      if (!(field.options ?? []).some((o) => o.value === answer.valueText)) wrong("valueText");
    }
    answers.push(answer);
  }
  if (problems.length > 0) throw new HttpError(400, problems);
  return answers;
}

/** The questions a submission still lacks, as display texts; empty when it may go. */
export function missingAnswers(state: State, app: ApplicationRecord): Text[] {
  const byField = new Map(app.answers.map((a) => [a.fieldId, a]));
  return formFor(state, app.typeId, app.categoryId)
    .filter((f) => f.required && !isAnswered(byField.get(f.id)))
    .map((f) => text(`Réponse requise : ${f.label}`, `Answer required: ${f.label}`));
}

function isWhitelistType(state: State, typeId: string): boolean {
  return state.types.get(typeId)?.type.effectOnAccept === WHITELIST_EFFECT;
}

export function onSubmitted(state: State, entry: ApplicationState): void {
  if (!isWhitelistType(state, entry.app.typeId)) return;
  const account = state.requireAccount(entry.userId);
  if (account.whitelistStatus !== "accepted") account.whitelistStatus = "pending";
  state.activity(account.id, "WHITELIST_SUBMITTED", "Candidature whitelist envoyée.");
}

/**
 * The staff's decision on an application, with what it means for the player: the whitelist status,
 * the review note, the reapply delay and a notification on the user stream.
 */
export function moveApplication(
  state: State,
  entry: ApplicationState,
  status: ApplicationStatus,
  options: { playerMessage?: string | null; reapplyAt?: string | null },
): void {
  const { app } = entry;
  app.status = status;
  if (options.playerMessage !== undefined) app.playerMessage = options.playerMessage;
  if (options.reapplyAt !== undefined) app.reapplyAt = options.reapplyAt;
  const account = state.requireAccount(entry.userId);
  const whitelist = isWhitelistType(state, app.typeId);
  const note = app.playerMessage ?? null;
  // The last word on the application: the whitelist it leaves (a refusal never undoes an
  // acceptance), the activity line and the notification.
  const decide = (outcome: "accepted" | "refused", activity: string, title: Text, body: Text) => {
    if (whitelist && (outcome === "accepted" || account.whitelistStatus !== "accepted")) {
      account.whitelistStatus = outcome;
      account.whitelistReviewNote = note;
    }
    const event = outcome === "accepted" ? "WHITELIST_ACCEPTED" : "WHITELIST_REFUSED";
    state.activity(account.id, event, activity);
    state.notify(account.id, event, title, body);
  };
  switch (status) {
    case "CHANGES_REQUESTED":
      state.notify(
        account.id,
        "WHITELIST_UPDATED",
        text("Candidature à corriger", "Application needs changes"),
        text(
          "Le staff demande des ajustements à votre candidature.",
          "The staff asks for changes to your application.",
        ),
      );
      break;
    case "WRITTEN_VALIDATED":
      state.notify(
        account.id,
        "WHITELIST_UPDATED",
        text("Candidature écrite validée", "Written application approved"),
        text("Réservez maintenant votre entretien vocal.", "Book your voice interview now."),
      );
      break;
    case "ACCEPTED":
      decide(
        "accepted",
        "Candidature acceptée.",
        text("Whitelist acceptée", "Whitelist accepted"),
        text(
          "Félicitations, votre candidature a été acceptée !",
          "Congratulations, your application has been accepted!",
        ),
      );
      break;
    case "REFUSED":
    case "WRITTEN_REFUSED":
      decide(
        "refused",
        "Candidature refusée.",
        text("Candidature refusée", "Application refused"),
        text(
          note ?? "Votre candidature n'a pas été retenue.",
          note ?? "Your application wasn't accepted.",
        ),
      );
      break;
    case "WITHDRAWN":
      if (whitelist && account.whitelistStatus === "pending") account.whitelistStatus = "none";
      break;
    default:
      state.activity(account.id, "WHITELIST_UPDATED", `Candidature : ${status}.`);
  }
}

// ---- interview sessions

const SEATED = new Set(["CONFIRMED", "PRESENT", "IN_WAITING_ROOM", "INTERVIEW_IN_PROGRESS"]);
export const PARTICIPATION_STATUSES = [
  "WAITLISTED",
  "CONFIRMED",
  "PRESENT",
  "IN_WAITING_ROOM",
  "INTERVIEW_IN_PROGRESS",
] as const;

function seatedIn(session: InterviewSession, categoryId: string | null): number {
  return session.participants.filter((p) => SEATED.has(p.status) && p.categoryId === categoryId)
    .length;
}

export function sessionRecord(session: InterviewSession): RecruitmentSession {
  return {
    id: session.id,
    name: session.name,
    description: session.description,
    startsAt: session.startsAt,
    endsAt: session.endsAt,
    maxSlots: session.maxSlots,
    categories: session.categories.map((c) => ({
      categoryId: c.categoryId,
      name: c.name,
      maxSlots: c.maxSlots,
      confirmedCount: c.othersConfirmed + seatedIn(session, c.categoryId),
    })),
  };
}

function capacity(session: InterviewSession): number {
  return session.maxSlots ?? session.categories.reduce((sum, c) => sum + c.maxSlots, 0);
}

function seatFree(session: InterviewSession, categoryId: string | null): boolean {
  const record = sessionRecord(session);
  const registered = record.categories.reduce((sum, c) => sum + c.confirmedCount, 0);
  if (registered >= capacity(session)) return false;
  const category = record.categories.find((c) => c.categoryId === categoryId);
  return !category || category.confirmedCount < category.maxSlots;
}

/** Future sessions of the project that take the player's track. */
export function eligibleSessions(
  state: State,
  account: Account,
  projectId: string,
): RecruitmentSession[] {
  const now = state.now();
  return state.sessions
    .filter((s) => s.projectId === projectId && Date.parse(s.startsAt) > now)
    .filter((s) => {
      const categoryId = latestApplication(state, account.id, s.typeId)?.app.categoryId ?? null;
      return (
        categoryId === null ||
        s.categories.length === 0 ||
        s.categories.some((c) => c.categoryId === categoryId)
      );
    })
    .sort((a, b) => a.startsAt.localeCompare(b.startsAt))
    .map(sessionRecord);
}

export function participationOf(
  session: InterviewSession,
  userId: string,
): ParticipationRecord | null {
  const mine = session.participants.find((p) => p.userId === userId);
  if (!mine) return null;
  if (mine.status !== "WAITLISTED") return { status: mine.status };
  const waitlist = session.participants
    .filter((p) => p.status === "WAITLISTED")
    .sort((a, b) => a.registeredAt - b.registeredAt);
  return { status: mine.status, waitlistPosition: waitlist.indexOf(mine) + 1 };
}

export function registerForSession(
  state: State,
  session: InterviewSession,
  account: Account,
): ParticipationRecord {
  const application = latestApplication(state, account.id, session.typeId);
  if (application?.app.status !== "WRITTEN_VALIDATED") {
    throw fail(
      403,
      "Votre candidature écrite doit être validée avant de réserver un entretien.",
      "Your written application must be approved before you book an interview.",
    );
  }
  if (Date.parse(session.startsAt) <= state.now())
    throw fail(409, "Cette session a déjà commencé.", "This session has already started.");
  if (session.participants.some((p) => p.userId === account.id))
    throw fail(
      409,
      "Vous êtes déjà inscrit à cette session.",
      "You are already registered for this session.",
    );
  const elsewhere = state.sessions.some(
    (s) =>
      s !== session &&
      s.participants.some(
        (p) => p.userId === account.id && (p.status === "CONFIRMED" || p.status === "WAITLISTED"),
      ),
  );
  if (elsewhere)
    throw fail(
      409,
      "Vous êtes déjà inscrit à une autre session.",
      "You are already registered for another session.",
    );
  const categoryId = application.app.categoryId;
  if (
    categoryId &&
    session.categories.length > 0 &&
    !session.categories.some((c) => c.categoryId === categoryId)
  ) {
    throw fail(
      403,
      "Cette session n'accueille pas votre catégorie.",
      "This session does not take your category.",
    );
  }
  const status = seatFree(session, categoryId) ? "CONFIRMED" : "WAITLISTED";
  session.participants.push({ userId: account.id, categoryId, status, registeredAt: state.now() });
  return participationOf(session, account.id) as ParticipationRecord;
}

/** Cancels a booking; a freed seat goes to the first waitlisted player of the same track. */
export function unregisterFromSession(session: InterviewSession, account: Account): void {
  const mine = session.participants.find((p) => p.userId === account.id);
  if (!mine)
    throw fail(
      404,
      "Vous n'êtes pas inscrit à cette session.",
      "You are not registered for this session.",
    );
  if (mine.status !== "CONFIRMED" && mine.status !== "WAITLISTED") {
    throw fail(
      409,
      "L'entretien a commencé : l'inscription ne peut plus être annulée.",
      "The interview has started: the registration can no longer be cancelled.",
    );
  }
  session.participants = session.participants.filter((p) => p !== mine);
  if (mine.status === "CONFIRMED") {
    const next = session.participants
      .filter((p) => p.status === "WAITLISTED" && p.categoryId === mine.categoryId)
      .sort((a, b) => a.registeredAt - b.registeredAt)[0];
    if (next && seatFree(session, next.categoryId)) next.status = "CONFIRMED";
  }
}
