import { http, HttpResponse } from "msw";
import { describe, expect, it, vi } from "vitest";
import { API, server } from "../testing/server";
import { getPublishedProjects } from "./published_projects";
import { useProjectSelection } from "./selection";

const a = { id: "a", name: "A", icon: "A", capabilities: [] };
const b = { id: "b", name: "B", icon: "B", capabilities: [] };

function serve(published: unknown, active: unknown, activeStatus = 200) {
  server.use(
    http.get(`${API}/projects/published`, () => HttpResponse.json(published as never)),
    http.get(`${API}/projects/launcher-active`, () =>
      HttpResponse.json(active as never, { status: activeStatus }),
    ),
  );
}

describe("Project selection", () => {
  it.each([
    ["the server's remembered project", [a, b], { projectId: "b" }, "b"],
    [
      "the first one when the remembered project is not published",
      [a, b],
      { projectId: "gone" },
      "a",
    ],
    ["the first one when nothing is remembered", [a, b], { projectId: null }, "a"],
    ["nothing with an empty list", [], { projectId: "a" }, undefined],
  ])("selects %s", async (_name, published, active, expected) => {
    serve(published, active);
    const hydrated: string[] = [];
    const list = await getPublishedProjects(undefined, (id) => hydrated.push(id));
    expect(list).toEqual(published);
    expect(hydrated).toEqual(expected === undefined ? [] : [expected]);
  });

  it("fails as a whole when the remembered project cannot be read", async () => {
    serve([a], { message: "down" }, 500);
    const hydrated: string[] = [];
    await expect(getPublishedProjects(undefined, (id) => hydrated.push(id))).rejects.toBeTruthy();
    expect(hydrated).toEqual([]);
  });
});

describe("the player's choice", () => {
  it("switches the project at once and keeps it when the server does not record it", async () => {
    let body: unknown;
    server.use(
      http.patch(`${API}/projects/launcher-active`, async ({ request }) => {
        body = await request.json();
        return HttpResponse.json({ message: "nope" }, { status: 500 });
      }),
    );
    useProjectSelection.getState().select("p2");
    expect(useProjectSelection.getState().selectedProjectId).toBe("p2");
    await vi.waitFor(() => expect(body).toEqual({ projectId: "p2" }));
    expect(useProjectSelection.getState().selectedProjectId).toBe("p2");
  });
});

describe("a choice and the refetches around it", () => {
  it("does not snap back when a list asked before the choice answers after it", async () => {
    let remembered = "a";
    let answerActive!: () => void;
    const held = new Promise<void>((resolve) => (answerActive = resolve));
    server.use(
      http.get(`${API}/projects/published`, () => HttpResponse.json([a, b])),
      http.get(`${API}/projects/launcher-active`, async () => {
        const said = remembered;
        await held;
        return HttpResponse.json({ projectId: said });
      }),
      http.patch(`${API}/projects/launcher-active`, async ({ request }) => {
        remembered = ((await request.json()) as { projectId: string }).projectId;
        return HttpResponse.json({ ok: true });
      }),
    );
    useProjectSelection.getState().hydrate("a");
    const before = getPublishedProjects();
    useProjectSelection.getState().select("b");
    answerActive();
    await before;
    expect(useProjectSelection.getState().selectedProjectId).toBe("b");
    // Once the server has the choice, the next list agrees with it.
    await vi.waitFor(() => expect(remembered).toBe("b"));
    await getPublishedProjects();
    expect(useProjectSelection.getState().selectedProjectId).toBe("b");
  });

  it("returns to the server's project on the next list when the server did not record the choice", async () => {
    server.use(
      http.get(`${API}/projects/published`, () => HttpResponse.json([a, b])),
      http.get(`${API}/projects/launcher-active`, () => HttpResponse.json({ projectId: "a" })),
      http.patch(`${API}/projects/launcher-active`, () => HttpResponse.error()),
    );
    useProjectSelection.getState().select("b");
    // A list asked while the choice is on its way does not undo it.
    await getPublishedProjects();
    expect(useProjectSelection.getState().selectedProjectId).toBe("b");
    await vi.waitFor(async () => {
      await getPublishedProjects();
      expect(useProjectSelection.getState().selectedProjectId).toBe("a");
    });
  });
});
