import { screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { ApplicationRecord, FormField, ProjectRecord } from "@/core/api/records";
import { resetSession, useSession } from "@/core/session";
import { userRecord } from "@/core/testing/fixtures";
import { renderScreen } from "@/core/testing/render";
import { API, server } from "@/core/testing/server";
import { draftKey } from "../model/answer_draft";
import { RecruitmentPage } from "./RecruitmentPage";

const project = { id: "p1" } as ProjectRecord;
const draftApplication: ApplicationRecord = {
  id: "app-1",
  typeId: "t1",
  categoryId: null,
  status: "DRAFT",
  answers: [],
  createdAt: "2026-12-01T10:00:00Z",
};
const motivation: FormField = {
  id: "motivation",
  label: "Motivation",
  fieldType: "SHORT_TEXT",
  required: true,
  sortOrder: 1,
  categoryId: null,
};
const storedDraft = {
  userId: "u1",
  applicationId: "app-1",
  answers: { motivation: { fieldId: "motivation", valueText: "Brouillon gardé" } },
  updatedAt: 1,
};
const never = () => new Promise<never>(() => {});

/** The page with a Whitelist type and one draft application; each test serves categories and form. */
function renderPage(categories: () => unknown, form: () => unknown) {
  server.use(
    http.get(`${API}/recruitment/types`, () =>
      HttpResponse.json([{ id: "t1", effectOnAccept: "GRANT_WHITELIST", requiresSession: false }]),
    ),
    http.get(`${API}/recruitment/applications/me`, () => HttpResponse.json([draftApplication])),
    http.get(`${API}/recruitment/types/t1/categories`, categories as never),
    http.get(`${API}/recruitment/types/t1/form`, form as never),
    http.get(`${API}/projects/published`, () => HttpResponse.json([project])),
    http.get(`${API}/projects/launcher-active`, () => HttpResponse.json({ projectId: "p1" })),
  );
  return renderScreen({ path: "/recruitment", element: <RecruitmentPage /> });
}

/** The saved draft's page, uncategorised with one question, once its submit has reached the server. */
async function submitDraft(user: ReturnType<typeof userEvent.setup>, submitted: () => boolean) {
  const page = renderPage(
    () => HttpResponse.json([]),
    () => HttpResponse.json([motivation]),
  );
  await screen.findByDisplayValue("Brouillon gardé");
  await user.click(submitButton()!);
  await waitFor(() => expect(submitted()).toBe(true));
  return page;
}

/** The answers of the saved draft; a submit saves them again just before it sends them. */
const storedAnswers = async () =>
  (await window.api.store.get<typeof storedDraft>(draftKey("app-1")))?.answers;
const submitButton = () => screen.queryByRole("button", { name: "Soumettre" });

beforeEach(() =>
  useSession.setState({
    user: userRecord(),
    token: "tok",
    isAuthenticated: true,
    isInitialized: true,
  }),
);
afterEach(() => resetSession());

describe("recruitment stages", () => {
  it("waits for the categories before choosing between the Category step and the form", async () => {
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    let formAsked = false;
    let categoriesAsked = false;
    renderPage(
      async () => {
        categoriesAsked = true;
        await held;
        return HttpResponse.json([
          { id: "c1", name: "Civil", icon: "C", color: "#336699", open: true },
        ]);
      },
      () => ((formAsked = true), HttpResponse.json([motivation])),
    );
    await waitFor(() => expect(categoriesAsked).toBe(true));
    expect(screen.getByText("Chargement…")).toBeInTheDocument();
    expect(submitButton()).not.toBeInTheDocument();
    release();
    expect(await screen.findByRole("radio", { name: /Civil/ })).toBeInTheDocument();
    expect(submitButton()).not.toBeInTheDocument();
    expect(formAsked).toBe(false);
  });

  it("with every track closed, a draft without one goes on to the general questions and says so", async () => {
    renderPage(
      () =>
        HttpResponse.json([
          { id: "c1", name: "Civil", icon: "C", color: "#336699", open: false },
          { id: "c2", name: "Police", icon: "P", color: "#993366", open: false },
        ]),
      () => HttpResponse.json([motivation]),
    );
    expect(await screen.findByText("Motivation")).toBeInTheDocument();
    expect(
      screen.getByText(
        "Aucun parcours n’est ouvert pour le moment : votre candidature porte sur les questions générales.",
      ),
    ).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Commencer" })).not.toBeInTheDocument();
    expect(screen.queryByRole("button", { name: /Changer de parcours/ })).not.toBeInTheDocument();
  });

  it("shows the error state, not the form without a category, when the categories fail; the retry brings the step", async () => {
    const user = userEvent.setup();
    await window.api.store.set(draftKey("app-1"), storedDraft);
    let failing = true;
    let formAsked = false;
    renderPage(
      () =>
        failing
          ? HttpResponse.json({}, { status: 500 })
          : HttpResponse.json([
              { id: "c1", name: "Civil", icon: "C", color: "#336699", open: true },
            ]),
      () => ((formAsked = true), HttpResponse.json([motivation])),
    );
    expect(await screen.findByRole("alert", {}, { timeout: 4000 })).toHaveTextContent(
      "Impossible de charger les catégories de candidature.",
    );
    expect(submitButton()).not.toBeInTheDocument();
    expect(screen.queryByText("Motivation")).not.toBeInTheDocument();
    expect(formAsked).toBe(false);
    failing = false;
    await user.click(screen.getByRole("button", { name: "Réessayer" }));
    expect(await screen.findByRole("radio", { name: /Civil/ })).toBeInTheDocument();
    expect(formAsked).toBe(false);
    expect(await window.api.store.get(draftKey("app-1"))).toEqual(storedDraft);
  });
});

describe("drafts left behind", () => {
  it.each(["WITHDRAWN", "TRANSFERRED"] as const)(
    "the draft of a %s application leaves the settings file; the active one's stays",
    async (status) => {
      const ended = { ...draftApplication, id: "app-0", status, createdAt: "2026-11-01T10:00:00Z" };
      await window.api.store.set(draftKey("app-0"), { ...storedDraft, applicationId: "app-0" });
      await window.api.store.set(draftKey("app-1"), storedDraft);
      renderPage(
        () => HttpResponse.json([]),
        () => HttpResponse.json([motivation]),
      );
      server.use(
        http.get(`${API}/recruitment/applications/me`, () =>
          HttpResponse.json([draftApplication, ended]),
        ),
      );
      await screen.findByDisplayValue("Brouillon gardé");
      await waitFor(async () =>
        expect(await window.api.store.get(draftKey("app-0"))).toBeUndefined(),
      );
      expect(await window.api.store.get(draftKey("app-1"))).toEqual(storedDraft);
    },
  );
});

describe("the application form before it exists", () => {
  it("offers no Submit while the form loads", async () => {
    await window.api.store.set(draftKey("app-1"), storedDraft);
    let formAsked = false;
    renderPage(
      () => HttpResponse.json([]),
      () => ((formAsked = true), never()),
    );
    await waitFor(() => expect(formAsked).toBe(true));
    // The draft is read by then too: only the form is missing.
    await waitFor(async () =>
      expect(await window.api.store.get(draftKey("app-1"))).toEqual(storedDraft),
    );
    expect(screen.getByText("Chargement…")).toBeInTheDocument();
    expect(submitButton()).not.toBeInTheDocument();
  });

  it("shows the error state with no Submit when the form fails, and keeps the draft", async () => {
    await window.api.store.set(draftKey("app-1"), storedDraft);
    renderPage(
      () => HttpResponse.json([]),
      () => HttpResponse.json({}, { status: 500 }),
    );
    expect(await screen.findByRole("alert", {}, { timeout: 4000 })).toHaveTextContent(
      "Impossible de charger le formulaire de candidature.",
    );
    expect(submitButton()).not.toBeInTheDocument();
    expect(await window.api.store.get(draftKey("app-1"))).toEqual(storedDraft);
  });

  it("the retry brings the form back with the draft's answers", async () => {
    const user = userEvent.setup();
    await window.api.store.set(draftKey("app-1"), storedDraft);
    let failing = true;
    renderPage(
      () => HttpResponse.json([]),
      () => (failing ? HttpResponse.error() : HttpResponse.json([motivation])),
    );
    await screen.findByRole("alert", {}, { timeout: 4000 });
    failing = false;
    await user.click(screen.getByRole("button", { name: "Réessayer" }));
    expect(await screen.findByDisplayValue("Brouillon gardé")).toBeInTheDocument();
    expect(submitButton()).toBeEnabled();
  });
});

describe("submitting", () => {
  it.each([
    ["keeps the draft when the server refuses", 500, false, storedDraft.answers],
    ["drops the draft once the server accepted", 204, false, undefined],
    [
      "keeps the draft when the server refuses after the page was left",
      500,
      true,
      storedDraft.answers,
    ],
    ["drops the draft when the server accepts after the page was left", 204, true, undefined],
  ])("%s", async (_name, status, leave, answersAfter) => {
    const user = userEvent.setup();
    await window.api.store.set(draftKey("app-1"), storedDraft);
    let answer!: () => void;
    const answered = new Promise<void>((resolve) => (answer = resolve));
    let submitted = false;
    server.use(
      http.patch(
        `${API}/recruitment/applications/app-1`,
        () => new HttpResponse(null, { status: 204 }),
      ),
      http.post(`${API}/recruitment/applications/app-1/submit`, async () => {
        submitted = true;
        await answered;
        return new HttpResponse(null, { status });
      }),
    );
    const page = await submitDraft(user, () => submitted);
    if (leave) page.unmount();
    answer();
    await waitFor(() => expect(page.queryClient.isMutating()).toBe(0));
    expect(await storedAnswers()).toEqual(answersAfter);
  });

  it("keeps the draft when the page was left and the server never answered", async () => {
    const user = userEvent.setup();
    await window.api.store.set(draftKey("app-1"), storedDraft);
    let submitted = false;
    server.use(
      http.patch(
        `${API}/recruitment/applications/app-1`,
        () => new HttpResponse(null, { status: 204 }),
      ),
      http.post(
        `${API}/recruitment/applications/app-1/submit`,
        () => ((submitted = true), never()),
      ),
    );
    const page = await submitDraft(user, () => submitted);
    page.unmount();
    expect(page.queryClient.isMutating()).toBe(1);
    expect(await storedAnswers()).toEqual(storedDraft.answers);
  });
});
