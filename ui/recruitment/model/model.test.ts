import { describe, expect, it } from "vitest";
import type { ApplicationRecord, FormField } from "@/core/api/records";
import {
  activeApplication,
  applicationStage,
  isRevoked,
  latestApplication,
} from "./application_stage";
import { draftAnswersFor } from "./answer_draft";
import { answerFor, canSubmitAnswers, isAnswered, seedFromServer, toggleChoice } from "./answers";
import { countdownBoxes, countdownText } from "./countdown";
import { participationView, sessionFigures, sortByStart } from "./session_card";

const app = (over: Partial<ApplicationRecord>): ApplicationRecord =>
  ({
    id: "a1",
    typeId: "wl",
    categoryId: null,
    status: "DRAFT",
    answers: [],
    createdAt: "2026-01-01T00:00:00Z",
    ...over,
  }) as ApplicationRecord;

describe("application stage", () => {
  it.each([
    [null, true, "start", ["current", "pending", "pending", "pending"]],
    [app({ status: "DRAFT" }), true, "category", ["current", "pending", "pending", "pending"]],
    [app({ status: "DRAFT" }), false, "form", ["current", "pending", "pending", "pending"]],
    [
      app({ status: "DRAFT", categoryId: "c1" }),
      true,
      "form",
      ["current", "pending", "pending", "pending"],
    ],
    [
      app({ status: "CHANGES_REQUESTED" }),
      true,
      "form",
      ["current", "pending", "pending", "pending"],
    ],
    [app({ status: "SUBMITTED" }), true, "review", ["done", "current", "locked", "pending"]],
    [app({ status: "IN_REVIEW" }), true, "review", ["done", "current", "locked", "pending"]],
    [
      app({ status: "WRITTEN_VALIDATED" }),
      true,
      "interview",
      ["done", "done", "current", "pending"],
    ],
    [app({ status: "ACCEPTED" }), true, "decision", ["done", "done", "done", "done"]],
    [app({ status: "REFUSED" }), true, "decision", ["refused", "refused", "refused", "refused"]],
    [
      app({ status: "WRITTEN_REFUSED" }),
      true,
      "decision",
      ["refused", "refused", "refused", "refused"],
    ],
    [
      app({ status: "SOMETHING_NEW" as ApplicationRecord["status"] }),
      true,
      "start",
      ["current", "pending", "pending", "pending"],
    ],
  ])("%j with open categories=%s → %s", (active, hasOpenCategories, stage, steps) => {
    expect(applicationStage(active, hasOpenCategories)).toEqual({ stage, steps });
  });

  it("only the newest application of the whitelist type counts; a withdrawn one means none", () => {
    const apps = [
      app({ id: "old", status: "ACCEPTED", createdAt: "2025-01-01T00:00:00Z" }),
      app({ id: "new", status: "WITHDRAWN", createdAt: "2026-02-01T00:00:00Z" }),
      app({ id: "other", typeId: "staff", createdAt: "2027-01-01T00:00:00Z" }),
    ];
    const latest = latestApplication(apps, "wl");
    expect(latest?.id).toBe("new");
    expect(activeApplication(latest, false)).toBeNull();
  });

  it("an accepted application is revoked when the project's whitelist is no longer accepted", () => {
    const accepted = app({ status: "ACCEPTED" });
    expect(isRevoked(accepted, "none", true)).toBe(true);
    expect(isRevoked(accepted, "accepted", true)).toBe(false);
    expect(isRevoked(accepted, undefined, false)).toBe(false);
    expect(activeApplication(accepted, true)).toBeNull();
  });
});

const field = (over: Partial<FormField>): FormField =>
  ({
    id: "f",
    label: "Q",
    fieldType: "SHORT_TEXT",
    required: true,
    sortOrder: 0,
    categoryId: null,
    ...over,
  }) as FormField;

describe("answered rule", () => {
  it.each([
    ["blank text", { fieldId: "f", valueText: "   " }, false],
    ["text", { fieldId: "f", valueText: "oui" }, true],
    ["empty choices", { fieldId: "f", valueChoices: [] }, false],
    ["a present null boolean", { fieldId: "f", valueBoolean: null }, true],
    ["false boolean", { fieldId: "f", valueBoolean: false }, true],
    ["a cleared number", answerFor(field({ fieldType: "NUMBER" }), undefined), false],
    ["zero", answerFor(field({ fieldType: "NUMBER" }), 0), true],
    ["blank link", { fieldId: "f", valueFileUrl: "" }, false],
  ])("%s", (_label, answer, expected) => {
    expect(isAnswered(answer)).toBe(expected);
  });

  it("submission needs every required field answered; optional ones may stay empty", () => {
    const fields = [
      field({ id: "a" }),
      field({ id: "b", required: false }),
      field({ id: "c", fieldType: "MULTI_CHOICE" }),
    ];
    const withChoice = {
      a: { fieldId: "a", valueText: "x" },
      c: { fieldId: "c", valueChoices: toggleChoice([], "v1") },
    };
    expect(canSubmitAnswers(fields, withChoice)).toBe(true);
    const cleared = {
      ...withChoice,
      c: { fieldId: "c", valueChoices: toggleChoice(["v1"], "v1") },
    };
    expect(canSubmitAnswers(fields, cleared)).toBe(false);
  });

  it("choices keep the order they were made in", () => {
    expect(toggleChoice(toggleChoice(toggleChoice([], "b"), "a"), "c")).toEqual(["b", "a", "c"]);
  });

  it("server answers are copied with the slots the server sent", () => {
    const seeded = seedFromServer([{ fieldId: "x", valueText: "hi", valueBoolean: null }]);
    expect(seeded).toEqual({ x: { fieldId: "x", valueText: "hi", valueBoolean: null } });
  });
});

describe("answer draft", () => {
  const stored = {
    userId: "u1",
    applicationId: "a1",
    answers: { f: { fieldId: "f", valueText: "x" } },
    updatedAt: 1,
  };
  it.each([
    ["same user and application", "u1", "a1", stored.answers],
    ["another user", "u2", "a1", null],
    ["another application", "u1", "a2", null],
  ])("%s", (_label, user, application, expected) => {
    expect(draftAnswersFor(stored, user, application)).toEqual(expected);
  });

  it("ignores what is not a draft", () => {
    expect(draftAnswersFor("garbage", "u1", "a1")).toBeNull();
    expect(draftAnswersFor({ userId: "u1", applicationId: "a1" }, "u1", "a1")).toBeNull();
  });
});

describe("countdown", () => {
  const fr = { days: "j", hours: "h", minutes: "m", seconds: "s" };
  const en = { days: "d", hours: "h", minutes: "m", seconds: "s" };
  const oneEach = (86400 + 3600 + 60 + 1) * 1000;

  it.each([
    [oneEach, fr, "1j 01h 01m 01s"],
    [oneEach, en, "1d 01h 01m 01s"],
    [90_000, fr, "00h 01m 30s"],
    [89_001, fr, "00h 01m 30s"],
  ])("%i ms", (ms, units, text) => {
    expect(countdownText(ms, units)).toBe(text);
  });

  it("the decision boxes round down", () => {
    expect(countdownBoxes(oneEach + 999)).toEqual(["01", "01", "01", "01"]);
    expect(countdownBoxes(100 * 86400 * 1000)).toEqual(["100", "00", "00", "00"]);
  });
});

describe("interview sessions", () => {
  it.each([
    [
      "no maxSlots, 5 and 3 slots with 2 and 1 confirmed",
      {
        categories: [
          { maxSlots: 5, confirmedCount: 2 },
          { maxSlots: 3, confirmedCount: 1 },
        ],
      },
      { registered: 3, capacity: 8, remaining: 5, fill: 38 },
    ],
    [
      "capacity 0",
      { maxSlots: 0, categories: [] },
      { registered: 0, capacity: 0, remaining: 0, fill: 0 },
    ],
    [
      "overbooked",
      { maxSlots: 2, categories: [{ maxSlots: 9, confirmedCount: 3 }] },
      { registered: 3, capacity: 2, remaining: 0, fill: 100 },
    ],
  ])("%s", (_label, session, figures) => {
    expect(sessionFigures(session)).toEqual(figures);
  });

  it("sorts sessions by start, earliest first", () => {
    const sorted = sortByStart([
      { startsAt: "2026-03-02T10:00:00Z" },
      { startsAt: "2026-03-01T10:00:00Z" },
    ]);
    expect(sorted.map((s) => s.startsAt)).toEqual(["2026-03-01T10:00:00Z", "2026-03-02T10:00:00Z"]);
  });

  it.each([
    [
      "waitlisted at position 2",
      { status: "WAITLISTED", waitlistPosition: 2 },
      0,
      {
        badge: {
          labelKey: "recruitment:interviewStep.participantStatus.waitlisted",
          color: "#f59e0b",
          position: 2,
        },
        hintKey: null,
        action: "cancel",
      },
    ],
    [
      "present",
      { status: "PRESENT" },
      3,
      {
        badge: {
          labelKey: "recruitment:interviewStep.participantStatus.present",
          color: "#22c55e",
          position: undefined,
        },
        hintKey: null,
        action: "none",
      },
    ],
    [
      "unknown status",
      { status: "LATE" },
      3,
      { badge: null, hintKey: "recruitment:interviewStep.reserveHint", action: "none" },
    ],
    [
      "not registered, full",
      null,
      0,
      { badge: null, hintKey: "recruitment:interviewStep.waitlistHint", action: "waitlist" },
    ],
    [
      "not registered, room left",
      null,
      2,
      { badge: null, hintKey: "recruitment:interviewStep.reserveHint", action: "register" },
    ],
  ])("%s", (_label, participation, remaining, view) => {
    expect(participationView(participation, remaining)).toEqual(view);
  });
});
