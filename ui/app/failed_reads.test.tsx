import { QueryClient } from "@tanstack/react-query";
import { fireEvent, screen, within } from "@testing-library/react";
import { http, HttpResponse } from "msw";
import type { ReactElement } from "react";
import { beforeEach, describe, expect, it } from "vitest";
import { useProjectSelection } from "@/core/project";
import { userRecord } from "@/core/testing/fixtures";
import { renderScreen, resetInterface, signIn } from "@/core/testing/render";
import { API, server } from "@/core/testing/server";
import { PatchNotesPage } from "@/play/patchnotes/PatchNotesPage";
import { RulesPage } from "@/play/rules/RulesPage";
import { ShopPage } from "@/shop/views/ShopPage";
import { DetailView } from "@/tickets/views/DetailView";

// Every view that lists what the server holds has three states of its own: a failed read says
// so with "Réessayer" and never reads as "nothing yet", which the player would take for the truth.

const TICKET = {
  id: "65f1c2ab9d3e4f",
  type: "BUG",
  status: "OPEN",
  title: "Crash au lancement",
  description: "Le jeu se ferme.",
  files: [],
  comments: [],
  createdAt: "2026-03-04T10:00:00Z",
};
const PACK = {
  id: "pack500",
  type: "CREDIT_PACK",
  name: "Pack 500",
  creditAmount: 500,
  priceCents: 499,
  currency: "eur",
};
const ORDER = {
  id: "ord_0000abcd1234",
  createdAt: "2026-03-04T10:00:00Z",
  status: "PAID",
  items: [],
  totalCents: 499,
  currency: "eur",
};

interface Case {
  name: string;
  /** The request the view reads through. */
  path: string;
  answer: unknown;
  view: () => ReactElement;
  /** Goes where the read is shown, once the view is on screen. */
  open?: () => void;
  /** The view's empty line, which a failure must not show. */
  empty: string;
  /** What the answer draws. */
  shown: string;
  failureTitle: string;
  /** Other reads the view needs, answered. */
  others?: Array<[string, unknown]>;
}

const cases: Case[] = [
  {
    name: "patch notes",
    path: "/patchnotes",
    answer: [
      {
        id: "n1",
        version: "1.2",
        title: "Nouvelle carte",
        content: "x",
        pinned: false,
        createdAt: "2026-03-05T10:00:00Z",
      },
    ],
    view: () => <PatchNotesPage />,
    empty: "Aucun patch note pour l'instant",
    shown: "Nouvelle carte",
    failureTitle: "Impossible de charger ces informations",
  },
  {
    name: "rules",
    path: "/rules",
    answer: { categories: [{ title: "Respect", content: "- Soyez courtois" }] },
    view: () => <RulesPage />,
    empty: "Aucun règlement publié pour l'instant",
    shown: "Soyez courtois",
    failureTitle: "Impossible de charger ces informations",
  },
  {
    name: "the shop's catalogue",
    path: "/shop/catalog",
    answer: { creditPacks: [PACK], giftCards: [], fastPasses: [] },
    view: () => <ShopPage />,
    empty: "Aucun pack Quillets actif",
    shown: "",
    failureTitle: "Impossible de charger ces informations",
    others: [["/shop/me", { creditBalance: 0, cart: null, orders: [], giftCards: [] }]],
  },
  {
    name: "the shop's history",
    path: "/shop/me",
    answer: { creditBalance: 0, cart: null, orders: [ORDER], giftCards: [] },
    view: () => <ShopPage />,
    open: () => fireEvent.click(screen.getByRole("tab", { name: "Historique" })),
    empty: "Aucune commande pour le moment",
    shown: "1234",
    failureTitle: "Impossible de charger ces informations",
    others: [["/shop/catalog", { creditPacks: [PACK], giftCards: [], fastPasses: [] }]],
  },
  {
    name: "a ticket's detail",
    path: `/tickets/${TICKET.id}`,
    answer: TICKET,
    view: () => <DetailView projectId="p1" id={TICKET.id} onBack={() => {}} />,
    empty: "",
    shown: "Le jeu se ferme.",
    failureTitle: "Ce ticket ne peut pas être affiché",
  },
];

/** Serves `path` with what `reply()` says at the time of the request. */
function serve(path: string, reply: () => Response | Promise<Response>) {
  server.use(http.get(`${API}${path}`, reply));
}

// One try per read, so the failure shows without the cache's one-second retry.
const client = () => {
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return queryClient;
};

beforeEach(() => {
  resetInterface();
  signIn(userRecord());
  useProjectSelection.setState({ selectedProjectId: "p1" });
  serve("/shop/me", () =>
    HttpResponse.json({ creditBalance: 0, cart: null, orders: [], giftCards: [] }),
  );
  // The ticket view follows its ticket live; nothing comes on that stream here.
  serve(
    "/tickets/:id/events",
    () =>
      new HttpResponse(new ReadableStream(), { headers: { "Content-Type": "text/event-stream" } }),
  );
});

describe("a read that fails is never shown as emptiness", () => {
  it.each(cases)("$name: loading, then the failure with Réessayer, then the answer", async (c) => {
    let release!: () => void;
    let failing = true;
    const held = new Promise<void>((resolve) => (release = resolve));
    for (const [other, answer] of c.others ?? [])
      serve(other, () => HttpResponse.json(answer as never));
    serve(c.path, async () => {
      await held;
      return failing
        ? HttpResponse.json({ message: "indisponible" }, { status: 503 })
        : HttpResponse.json(c.answer as never);
    });
    renderScreen({ path: "/", element: c.view(), queryClient: client() });
    c.open?.();
    // While the read is out, the view does not claim there is nothing.
    if (c.empty) expect(screen.queryByText(c.empty)).toBeNull();
    release();

    const failure = await screen.findByRole("alert");
    expect(failure).toHaveTextContent(c.failureTitle);
    if (c.empty) expect(screen.queryByText(c.empty)).toBeNull();
    failing = false;
    fireEvent.click(within(failure).getByRole("button", { name: "Réessayer" }));
    if (c.shown) expect(await screen.findByText(new RegExp(c.shown))).toBeInTheDocument();
    else expect(await screen.findByRole("button", { name: PACK.name })).toBeInTheDocument();
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it.each([
    [
      "rules",
      "/rules",
      { categories: [] },
      () => <RulesPage />,
      "Aucun règlement publié pour l'instant",
    ],
    [
      "the catalogue",
      "/shop/catalog",
      { creditPacks: [] },
      () => <ShopPage />,
      "Aucun pack Quillets actif",
    ],
  ])("%s: the empty line once the server said empty", async (_name, path, answer, view, empty) => {
    serve(path, () => HttpResponse.json(answer as never));
    renderScreen({ path: "/", element: view(), queryClient: client() });
    expect(await screen.findByText(empty)).toBeInTheDocument();
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it.each([
    [404, "Il n'existe pas ou n'est plus accessible depuis ce compte."],
    [500, "Vérifiez votre connexion, puis réessayez."],
  ])(
    "a ticket read answered %i says the ticket cannot be shown, and offers the way back",
    async (status, line) => {
      let back = 0;
      serve(`/tickets/${TICKET.id}`, () => HttpResponse.json({ message: "x" }, { status }));
      renderScreen({
        path: "/",
        element: <DetailView projectId="p1" id={TICKET.id} onBack={() => (back += 1)} />,
        queryClient: client(),
      });
      const failure = await screen.findByRole("alert");
      expect(failure).toHaveTextContent("Ce ticket ne peut pas être affiché");
      expect(failure).toHaveTextContent(line);
      fireEvent.click(within(failure).getByRole("button", { name: "Retour à mes tickets" }));
      expect(back).toBe(1);
    },
  );
});
