// Recruitment: types, tracks, forms, the player's applications, and interview sessions.
import type { FastifyInstance } from "fastify";
import type {
  ApplicationRecord,
  FormField,
  MyParticipationReply,
  OkReply,
  ParticipationRecord,
  RecruitmentCategory,
  RecruitmentSession,
  RecruitmentType,
} from "../../../ui/core/api/records.ts";
import { isoNow, requireAccount, type Context } from "../context.ts";
import { Checker, fail, HttpError, notFound, requireQueryText } from "../http.ts";
import {
  eligibleSessions,
  formFor,
  latestApplication,
  missingAnswers,
  onSubmitted,
  parseAnswers,
  participationOf,
  registerForSession,
  unregisterFromSession,
} from "../recruitment.ts";
import { newId } from "../secrets.ts";
import type { Account } from "../state/accounts.ts";
import type { ApplicationState, InterviewSession, TypeState } from "../state/recruitment.ts";

export function registerRecruitmentRoutes(app: FastifyInstance, ctx: Context): void {
  const { state } = ctx;

  function typeById(id: string): TypeState {
    const entry = state.types.get(id);
    if (!entry) throw notFound("Type de recrutement introuvable.", "Recruitment type not found.");
    return entry;
  }

  function ownApplication(id: string, account: Account): ApplicationState {
    const entry = state.applications.find((a) => a.app.id === id && a.userId === account.id);
    if (!entry) throw notFound("Candidature introuvable.", "Application not found.");
    return entry;
  }

  function sessionById(id: string): InterviewSession {
    const session = state.sessions.find((s) => s.id === id);
    if (!session) throw notFound("Session introuvable.", "Session not found.");
    return session;
  }

  function reapplyLocked(reapplyAt: string | null | undefined): boolean {
    return Boolean(reapplyAt && Date.parse(reapplyAt) > state.now());
  }

  app.get("/recruitment/types", async (req): Promise<RecruitmentType[]> => {
    requireAccount(ctx, req);
    const check = new Checker(req.query, "query");
    const projectId = check.text("projectId", { max: 200 });
    check.done();
    return [...state.types.values()]
      .filter((t) => !projectId || t.projectId === projectId)
      .map((t) => t.type);
  });

  app.get<{ Params: { id: string } }>(
    "/recruitment/types/:id/categories",
    async (req): Promise<RecruitmentCategory[]> => {
      requireAccount(ctx, req);
      typeById(req.params.id);
      return state.categories.get(req.params.id) ?? [];
    },
  );

  app.get<{ Params: { id: string } }>(
    "/recruitment/types/:id/form",
    async (req): Promise<FormField[]> => {
      requireAccount(ctx, req);
      typeById(req.params.id);
      const check = new Checker(req.query, "query");
      const categoryId = check.text("categoryId", { max: 200 });
      check.done();
      if (
        categoryId &&
        !(state.categories.get(req.params.id) ?? []).some((c) => c.id === categoryId)
      ) {
        throw notFound("Catégorie introuvable.", "Category not found.");
      }
      return formFor(state, req.params.id, categoryId ?? null);
    },
  );

  app.get("/recruitment/applications/me", async (req): Promise<ApplicationRecord[]> => {
    const account = requireAccount(ctx, req);
    return state.applications
      .filter((a) => a.userId === account.id)
      .map((a) => a.app)
      .sort((a, b) => b.createdAt.localeCompare(a.createdAt));
  });

  // Starting gives back the player's draft of that type when there is one (moving it to the chosen track),
  // so a double press or a track change never makes a second application.
  app.post("/recruitment/applications", async (req, reply): Promise<ApplicationRecord> => {
    const account = requireAccount(ctx, req);
    const check = new Checker(req.body);
    const typeId = check.text("typeId", { required: true, max: 200 });
    const categoryId = check.text("categoryId", { max: 200 });
    check.done();
    const { type } = typeById(typeId as string);
    const categories = state.categories.get(type.id) ?? [];
    if (categoryId !== undefined) {
      const category = categories.find((c) => c.id === categoryId);
      if (!category) throw notFound("Catégorie introuvable.", "Category not found.");
      if (!category.open)
        throw fail(
          409,
          "Cette catégorie est fermée aux candidatures.",
          "This category is closed to applications.",
        );
    }
    const latest = latestApplication(state, account.id, type.id);
    if (latest?.app.status === "DRAFT") {
      if (categoryId !== undefined) latest.app.categoryId = categoryId;
      return latest.app;
    }
    if (
      latest &&
      ["SUBMITTED", "IN_REVIEW", "CHANGES_REQUESTED", "WRITTEN_VALIDATED"].includes(
        latest.app.status,
      )
    ) {
      throw fail(409, "Une candidature est déjà en cours.", "An application is already under way.");
    }
    if (latest?.app.status === "ACCEPTED" && account.whitelistStatus === "accepted") {
      throw fail(
        409,
        "Votre candidature a déjà été acceptée.",
        "Your application has already been accepted.",
      );
    }
    if (latest && reapplyLocked(latest.app.reapplyAt)) {
      throw fail(
        409,
        "Vous ne pouvez pas encore envoyer de nouvelle candidature.",
        "You cannot send a new application yet.",
      );
    }
    const created: ApplicationRecord = {
      id: newId("app"),
      typeId: type.id,
      categoryId: categoryId ?? null,
      status: "DRAFT",
      answers: [],
      playerMessage: null,
      reapplyAt: null,
      createdAt: isoNow(ctx),
    };
    state.applications.push({ app: created, userId: account.id });
    ctx.print(`[devapi] candidature ${created.id} démarrée par ${account.email}`);
    reply.code(201);
    return created;
  });

  app.patch<{ Params: { id: string } }>(
    "/recruitment/applications/:id",
    async (req): Promise<ApplicationRecord> => {
      const account = requireAccount(ctx, req);
      const entry = ownApplication(req.params.id, account);
      const check = new Checker(req.body);
      check.done();
      if (entry.app.status !== "DRAFT" && entry.app.status !== "CHANGES_REQUESTED") {
        throw fail(
          409,
          "Cette candidature ne peut plus être modifiée.",
          "This application can no longer be changed.",
        );
      }
      const answers = parseAnswers(state, entry.app.typeId, check.raw("answers"));
      const byField = new Map(entry.app.answers.map((a) => [a.fieldId, a]));
      for (const answer of answers) byField.set(answer.fieldId, answer);
      entry.app.answers = [...byField.values()];
      return entry.app;
    },
  );

  app.post<{ Params: { id: string } }>(
    "/recruitment/applications/:id/submit",
    async (req): Promise<ApplicationRecord> => {
      const account = requireAccount(ctx, req);
      const entry = ownApplication(req.params.id, account);
      const { app: application } = entry;
      if (application.status !== "DRAFT" && application.status !== "CHANGES_REQUESTED") {
        throw fail(
          409,
          "Cette candidature a déjà été envoyée.",
          "This application has already been sent.",
        );
      }
      if (application.status === "CHANGES_REQUESTED" && reapplyLocked(application.reapplyAt)) {
        throw fail(
          409,
          "Le renvoi n'est pas encore possible.",
          "Resubmission is not possible yet.",
        );
      }
      if (!account.steamId) {
        throw fail(
          403,
          "La liaison Steam est obligatoire avant de soumettre une candidature.",
          "Linking Steam is required before submitting an application.",
        );
      }
      if (
        application.categoryId === null &&
        (state.categories.get(application.typeId) ?? []).some((c) => c.open)
      ) {
        throw fail(
          400,
          "Choisissez un parcours avant d'envoyer votre candidature.",
          "Choose a track before sending your application.",
        );
      }
      const missing = missingAnswers(state, application);
      if (missing.length > 0) throw new HttpError(400, missing);
      application.status = "SUBMITTED";
      application.reapplyAt = null;
      onSubmitted(state, entry);
      ctx.print(`[devapi] candidature ${application.id} envoyée par ${account.email}`);
      return application;
    },
  );

  app.get("/recruitment/sessions/eligible", async (req): Promise<RecruitmentSession[]> => {
    const account = requireAccount(ctx, req);
    const projectId = requireQueryText(req, "projectId");
    return eligibleSessions(state, account, projectId);
  });

  app.get<{ Params: { id: string } }>(
    "/recruitment/sessions/:id/my-participation",
    async (req): Promise<MyParticipationReply> => {
      const account = requireAccount(ctx, req);
      return participationOf(sessionById(req.params.id), account.id);
    },
  );

  app.post<{ Params: { id: string } }>(
    "/recruitment/sessions/:id/register",
    async (req): Promise<ParticipationRecord> => {
      const account = requireAccount(ctx, req);
      return registerForSession(state, sessionById(req.params.id), account);
    },
  );

  app.post<{ Params: { id: string } }>(
    "/recruitment/sessions/:id/unregister",
    async (req): Promise<OkReply> => {
      const account = requireAccount(ctx, req);
      unregisterFromSession(sessionById(req.params.id), account);
      return { ok: true };
    },
  );
}
