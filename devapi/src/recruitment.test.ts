import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import type {
  ApplicationRecord,
  FormField,
  ParticipationRecord,
  ProjectRecord,
  RecruitmentCategory,
  RecruitmentSession,
  RecruitmentType,
  UserRecord,
} from "../../ui/core/api/records.ts";
import { openEvents, suiteServer } from "./testing.ts";

const PROJECT = "prj_tarnwick";
const t = suiteServer();
let token: string;
beforeEach(async () => {
  token = await t.signIn("dorian@tarnwick.test", "dorian-dev-2026");
});

const ANSWERS = [
  { fieldId: "fld_rp_name", valueText: "Dorian Vasseur" },
  { fieldId: "fld_age", valueNumber: 24 },
  { fieldId: "fld_background", valueText: "Ancien marin revenu au port après dix ans d'absence." },
  { fieldId: "fld_experience", valueBoolean: false },
  { fieldId: "fld_availability", valueText: "EVENINGS" },
  { fieldId: "fld_interests", valueChoices: ["STORY", "ECONOMY"] },
  { fieldId: "fld_civil_job", valueText: "Mécanicien" },
];

async function startDraft(categoryId = "cat_civil"): Promise<ApplicationRecord> {
  const created = await t.api<ApplicationRecord>("POST", "/recruitment/applications", {
    token,
    body: { typeId: "rty_whitelist", categoryId },
  });
  assert.equal(created.status, 201);
  return created.body;
}

/** Fills the draft with ANSWERS and sends it. */
async function answerAndSubmit(draft: ApplicationRecord) {
  await t.api("PATCH", `/recruitment/applications/${draft.id}`, {
    token,
    body: { answers: ANSWERS },
  });
  return t.api<ApplicationRecord>("POST", `/recruitment/applications/${draft.id}/submit`, {
    token,
  });
}

async function submitted(): Promise<ApplicationRecord> {
  const sent = await answerAndSubmit(await startDraft());
  assert.equal(sent.status, 200);
  return sent.body;
}

describe("recruitment", () => {
  test("the whitelist type, its tracks and a form with every field kind", async () => {
    const types = await t.api<RecruitmentType[]>("GET", `/recruitment/types?projectId=${PROJECT}`, {
      token,
    });
    const whitelist = types.body.find((type) => type.effectOnAccept === "GRANT_WHITELIST");
    assert.ok(whitelist?.requiresSession);
    assert.deepEqual(
      (await t.api("GET", "/recruitment/types?projectId=prj_brumeval", { token })).body,
      [],
    );
    const categories = await t.api<RecruitmentCategory[]>(
      "GET",
      `/recruitment/types/${whitelist.id}/categories`,
      { token },
    );
    assert.deepEqual(
      categories.body.map((c) => c.open),
      [true, true, false],
    );
    const general = await t.api<FormField[]>("GET", `/recruitment/types/${whitelist.id}/form`, {
      token,
    });
    assert.ok(general.body.every((f) => f.categoryId === null));
    assert.deepEqual(
      new Set(general.body.map((f) => f.fieldType)),
      new Set([
        "SHORT_TEXT",
        "LONG_TEXT",
        "NUMBER",
        "BOOLEAN",
        "SINGLE_CHOICE",
        "MULTI_CHOICE",
        "FILE",
      ]),
    );
    const police = await t.api<FormField[]>(
      "GET",
      `/recruitment/types/${whitelist.id}/form?categoryId=cat_police`,
      { token },
    );
    assert.equal(police.body.filter((f) => f.categoryId === "cat_police").length, 2);
    assert.equal(
      (await t.api("GET", "/recruitment/types/rty_inconnu/form", { token })).status,
      404,
    );
  });

  test("application from draft to accepted, with the interview booking and the live decision", async () => {
    const events = await openEvents(`${t.base}/api/notifications/events`, token);
    const draft = await startDraft();
    assert.equal(draft.status, "DRAFT");
    const again = await t.api<ApplicationRecord>("POST", "/recruitment/applications", {
      token,
      body: { typeId: "rty_whitelist", categoryId: "cat_police" },
    });
    assert.equal(again.body.id, draft.id, "starting again gives back the draft, on the new track");
    assert.equal(again.body.categoryId, "cat_police");
    await t.api("POST", "/recruitment/applications", {
      token,
      body: { typeId: "rty_whitelist", categoryId: "cat_civil" },
    });

    const partial = await t.api<ApplicationRecord>(
      "PATCH",
      `/recruitment/applications/${draft.id}`,
      { token, body: { answers: ANSWERS.slice(0, 2) } },
    );
    assert.equal(partial.body.answers.length, 2);
    const early = await t.api("POST", `/recruitment/applications/${draft.id}/submit`, { token });
    assert.equal(early.status, 400);
    assert.ok(
      Array.isArray(early.body.message) && early.body.message.length === 4,
      "each missing required answer is listed",
    );

    const sent = await answerAndSubmit(draft);
    assert.equal(sent.body.status, "SUBMITTED");
    assert.equal(
      (await t.api<UserRecord>("GET", "/auth/me", { token })).body.whitelistStatus,
      "pending",
    );
    assert.equal(
      (
        await t.api("PATCH", `/recruitment/applications/${draft.id}`, {
          token,
          body: { answers: ANSWERS },
        })
      ).status,
      409,
    );

    for (const status of ["IN_REVIEW", "WRITTEN_VALIDATED"]) {
      const moved = await t.dev("POST", `/applications/${draft.id}/status`, { status });
      assert.equal(moved.status, 200, status);
    }
    assert.equal(
      (await t.dev("POST", `/applications/${draft.id}/status`, { status: "IN_REVIEW" })).status,
      409,
      "no going back",
    );

    const sessions = await t.api<RecruitmentSession[]>(
      "GET",
      `/recruitment/sessions/eligible?projectId=${PROJECT}`,
      { token },
    );
    assert.deepEqual(
      sessions.body.map((s) => s.id),
      ["ses_civil_1", "ses_full_1", "ses_general_1"],
      "future sessions, earliest first",
    );
    const civil = sessions.body[0] as RecruitmentSession;
    assert.deepEqual(
      civil.categories.map((c) => c.confirmedCount),
      [2, 1],
    );
    assert.equal(civil.maxSlots, null);
    assert.equal(
      (await t.api("GET", `/recruitment/sessions/${civil.id}/my-participation`, { token })).body,
      null,
    );
    const booked = await t.api<ParticipationRecord>(
      "POST",
      `/recruitment/sessions/${civil.id}/register`,
      { token },
    );
    assert.deepEqual(booked.body, { status: "CONFIRMED" });
    const after = await t.api<RecruitmentSession[]>(
      "GET",
      `/recruitment/sessions/eligible?projectId=${PROJECT}`,
      { token },
    );
    assert.equal(after.body[0]?.categories[0]?.confirmedCount, 3);
    assert.equal(
      (await t.api("POST", `/recruitment/sessions/${civil.id}/register`, { token })).status,
      409,
    );

    await t.dev("POST", `/sessions/${civil.id}/participation`, {
      user: "dorian@tarnwick.test",
      status: "INTERVIEW_IN_PROGRESS",
    });
    assert.equal(
      (
        await t.api<ParticipationRecord>(
          "GET",
          `/recruitment/sessions/${civil.id}/my-participation`,
          { token },
        )
      ).body.status,
      "INTERVIEW_IN_PROGRESS",
    );
    assert.equal(
      (await t.api("POST", `/recruitment/sessions/${civil.id}/unregister`, { token })).status,
      409,
    );

    assert.equal(
      (await t.dev("POST", `/applications/${draft.id}/status`, { status: "ACCEPTED" })).status,
      200,
    );
    const decision = await events.next(
      (e) => e.event === "notification" && e.data.type === "WHITELIST_ACCEPTED",
    );
    assert.ok(decision.data.title);
    events.close();
    const me = await t.api<UserRecord>("GET", "/auth/me", { token });
    assert.equal(me.body.whitelistStatus, "accepted");
    const project = (
      await t.api<ProjectRecord[]>("GET", "/projects/published", { token })
    ).body.find((p) => p.id === PROJECT);
    assert.equal(project?.whitelistStatus, "accepted");
    const mine = await t.api<ApplicationRecord[]>("GET", "/recruitment/applications/me", { token });
    assert.equal(mine.body[0]?.status, "ACCEPTED");
    assert.equal(
      (await t.api("POST", `/queue/join?serverId=srv_tarnwick_main`, { token })).status,
      200,
      "the whitelist now lets the player queue",
    );
  });

  test("a full session puts the next registration on the waitlist; cancelling frees the seat", async () => {
    await submitted().then((app) =>
      t.dev("POST", `/applications/${app.id}/status`, { status: "WRITTEN_VALIDATED" }),
    );
    const waitlisted = await t.api<ParticipationRecord>(
      "POST",
      "/recruitment/sessions/ses_full_1/register",
      { token },
    );
    assert.deepEqual(waitlisted.body, { status: "WAITLISTED", waitlistPosition: 1 });
    assert.equal(
      (await t.api("POST", "/recruitment/sessions/ses_civil_1/register", { token })).status,
      409,
      "one booking at a time",
    );
    assert.equal(
      (await t.api("POST", "/recruitment/sessions/ses_full_1/unregister", { token })).status,
      200,
    );
    assert.equal(
      (await t.api("GET", "/recruitment/sessions/ses_full_1/my-participation", { token })).body,
      null,
    );
    assert.equal(
      (await t.api("POST", "/recruitment/sessions/ses_inconnue/register", { token })).status,
      404,
    );
  });

  test("refusals: wrong answers, no Steam, closed track, staff decisions out of order", async () => {
    const draft = await startDraft();
    const badAnswers: unknown[] = [
      "pas une liste",
      [{ fieldId: "fld_inconnu", valueText: "x" }],
      [{ fieldId: "fld_age", valueNumber: "vingt" }],
      [{ fieldId: "fld_availability", valueText: "JAMAIS" }],
      [{ fieldId: "fld_interests", valueChoices: ["STORY", 3] }],
      [42],
    ];
    for (const answers of badAnswers) {
      const reply = await t.api("PATCH", `/recruitment/applications/${draft.id}`, {
        token,
        body: { answers },
      });
      assert.equal(reply.status, 400, JSON.stringify(answers));
    }
    assert.equal(
      (
        await t.api("POST", "/recruitment/applications", {
          token,
          body: { typeId: "rty_whitelist", categoryId: "cat_illegal" },
        })
      ).status,
      409,
    );
    assert.equal(
      (await t.api("POST", "/recruitment/applications", { token, body: { typeId: "rty_inconnu" } }))
        .status,
      404,
    );
    assert.equal(
      (
        await t.api("PATCH", "/recruitment/applications/app_corvin_1", {
          token,
          body: { answers: [] },
        })
      ).status,
      404,
      "another player's application",
    );
    assert.equal(
      (await t.dev("POST", `/applications/${draft.id}/status`, { status: "ACCEPTED" })).status,
      409,
    );

    await t.dev("POST", "/users/dorian@tarnwick.test/unlink", { service: "steam" });
    await t.api("PATCH", `/recruitment/applications/${draft.id}`, {
      token,
      body: { answers: ANSWERS },
    });
    assert.equal(
      (await t.api("POST", `/recruitment/applications/${draft.id}/submit`, { token })).status,
      403,
      "Steam is required",
    );

    const corvin = await t.signIn("corvin@tarnwick.test", "corvin-dev-2026");
    const locked = await t.api("POST", "/recruitment/applications", {
      token: corvin,
      body: { typeId: "rty_whitelist" },
    });
    assert.equal(locked.status, 409, "a refused player waits for reapplyAt");
  });

  test("changes requested: the player corrects and sends again once the delay has passed", async () => {
    const app = await submitted();
    await t.dev("POST", `/applications/${app.id}/status`, {
      status: "CHANGES_REQUESTED",
      playerMessage: "Développez l'histoire.",
      reapplyInSeconds: 3600,
    });
    const mine = (
      await t.api<ApplicationRecord[]>("GET", "/recruitment/applications/me", { token })
    ).body[0];
    assert.equal(mine?.playerMessage, "Développez l'histoire.");
    assert.ok(mine?.reapplyAt && Date.parse(mine.reapplyAt) > Date.now());
    assert.equal(
      (await t.api("POST", `/recruitment/applications/${app.id}/submit`, { token })).status,
      409,
    );
    await t.dev("POST", "/reset");
    token = await t.signIn("dorian@tarnwick.test", "dorian-dev-2026");
    const fresh = await submitted();
    await t.dev("POST", `/applications/${fresh.id}/status`, {
      status: "CHANGES_REQUESTED",
      reapplyInSeconds: 0,
    });
    await t.api("PATCH", `/recruitment/applications/${fresh.id}`, {
      token,
      body: {
        answers: [{ fieldId: "fld_background", valueText: "Une histoire bien plus développée." }],
      },
    });
    assert.equal(
      (
        await t.api<ApplicationRecord>("POST", `/recruitment/applications/${fresh.id}/submit`, {
          token,
        })
      ).body.status,
      "SUBMITTED",
    );
  });
});
