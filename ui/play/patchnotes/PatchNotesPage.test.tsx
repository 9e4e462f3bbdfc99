import { screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { beforeEach, describe, expect, it } from "vitest";
import { API, server } from "@/core/testing/server";
import { userRecord } from "@/core/testing/fixtures";
import { useProjectSelection } from "@/core/project";
import { resetStores } from "../testing/world";
import { renderScreen } from "@/core/testing/render";
import { PatchNotesPage } from "./PatchNotesPage";

const note = (id: string, fields: Record<string, unknown> = {}) => ({
  id,
  version: `1.${id}`,
  title: `Note ${id}`,
  content: "- first\n* second\n\nplain **bold** and `code`",
  pinned: false,
  createdAt: "2026-03-05T10:00:00Z",
  ...fields,
});

beforeEach(() => resetStores(userRecord()));

describe("patch notes page", () => {
  it("sends no request and shows the empty panel without a selected project", async () => {
    let asked = 0;
    server.use(http.get(`${API}/patchnotes`, () => ((asked += 1), HttpResponse.json([note("1")]))));
    const { queryClient } = renderScreen({ path: "/patchnotes", element: <PatchNotesPage /> });
    expect(await screen.findByText("Aucun patch note pour l'instant")).toBeInTheDocument();
    // A read would have started with the first draw.
    expect(queryClient.isFetching()).toBe(0);
    expect(asked).toBe(0);
  });

  it("opens the latest and pinned notes, marks the latest as current, and toggles", async () => {
    useProjectSelection.setState({ selectedProjectId: "p1" });
    let asked = "";
    server.use(
      http.get(`${API}/patchnotes`, ({ request }) => {
        asked = new URL(request.url).search;
        return HttpResponse.json([
          note("2"),
          note("1", { pinned: true, createdAt: "bientôt" }),
          note("0"),
        ]);
      }),
    );
    renderScreen({ path: "/patchnotes", element: <PatchNotesPage /> });
    const cards = await screen.findAllByTestId("patchnote-card");
    expect(asked).toBe("?projectId=p1");
    expect(screen.getByText("v1.2", { selector: "div" })).toBeInTheDocument();
    const toggles = cards.map((card) => within(card).getAllByRole("button")[0]!);
    expect(toggles.map((t) => t.getAttribute("aria-expanded"))).toEqual(["true", "true", "false"]);
    expect(within(cards[0]!).getByText("Actuelle")).toBeInTheDocument();
    expect(within(cards[1]!).queryByText("Actuelle")).toBeNull();
    expect(within(cards[0]!).getByText("05 mars 2026")).toBeInTheDocument();
    expect(within(cards[1]!).getByText("bientôt")).toBeInTheDocument();
    const body = within(cards[0]!);
    expect(body.getAllByRole("listitem").map((li) => li.textContent)).toEqual(["first", "second"]);
    expect(body.getByText("bold").tagName).toBe("STRONG");
    expect(body.getByText("code").tagName).toBe("CODE");
    await userEvent.click(toggles[2]!);
    expect(toggles[2]).toHaveAttribute("aria-expanded", "true");
    await userEvent.click(toggles[0]!);
    expect(within(cards[0]!).queryByRole("listitem")).toBeNull();
  });
});
