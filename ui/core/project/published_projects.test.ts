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
