import { screen, within } from "@testing-library/react";
import { http, HttpResponse } from "msw";
import { beforeEach, describe, expect, it } from "vitest";
import { API, server } from "@/core/testing/server";
import { userRecord } from "@/core/testing/fixtures";
import { useProjectSelection } from "@/core/project";
import { resetStores } from "../testing/world";
import { renderScreen } from "@/core/testing/render";
import { RulesPage } from "./RulesPage";

function serveRules(document: unknown) {
  server.use(http.get(`${API}/rules`, () => HttpResponse.json(document as never)));
}

beforeEach(() => {
  resetStores(userRecord());
  useProjectSelection.setState({ selectedProjectId: "p1" });
});

describe("rules page", () => {
  it("shows one section of the whole text when the categories are empty", async () => {
    serveRules({ categories: [], content: "# Respect\nSoyez courtois." });
    renderScreen({ path: "/reglement", element: <RulesPage /> });
    const cards = await screen.findAllByTestId("rules-card");
    expect(cards).toHaveLength(1);
    expect(within(cards[0]!).getByRole("heading", { level: 2 })).toHaveTextContent(
      "Code de conduite",
    );
    expect(screen.queryByTestId("rules-toc")).toBeNull();
  });

  it("shows the empty panel for a document without sections", async () => {
    serveRules({});
    renderScreen({ path: "/reglement", element: <RulesPage /> });
    expect(await screen.findByText("Aucun règlement publié pour l'instant")).toBeInTheDocument();
  });

  it("lists three sections in the summary with anchors; only the first must be read", async () => {
    serveRules({
      categories: ["Général", "RP", "Sanctions"].map((title) => ({ title, content: `- ${title}` })),
    });
    renderScreen({ path: "/reglement", element: <RulesPage /> });
    const toc = await screen.findByTestId("rules-toc");
    const links = within(toc).getAllByRole("link");
    expect(links.map((link) => link.textContent)).toEqual(["01Général", "02RP", "03Sanctions"]);
    expect(links.map((link) => link.getAttribute("href"))).toEqual([
      "#rule-0",
      "#rule-1",
      "#rule-2",
    ]);
    const cards = screen.getAllByTestId("rules-card");
    expect(cards.map((card) => card.id)).toEqual(["rule-0", "rule-1", "rule-2"]);
    expect(screen.getAllByText("À lire")).toHaveLength(1);
    expect(within(cards[0]!).getByText("À lire")).toBeInTheDocument();
    expect(screen.getByText("3")).toBeInTheDocument();
    // Opening the page records nothing: only the hub's rules step sets the acknowledgement.
    expect(window.__tarnwickStandIn!.settings()).not.toHaveProperty("rulesRead");
  });
});
