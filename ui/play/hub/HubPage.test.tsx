import { act, screen, waitFor, within } from "@testing-library/react";
import { useState } from "react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { FAKE_GAME_FOLDER } from "@/core/bridge/browser_transport";
import { API, server } from "@/core/testing/server";
import { userRecord } from "@/core/testing/fixtures";
import { usePlayStore } from "../store/play_store";
import { project, resetStores, serveWorld, type World } from "../testing/world";
import { useProjectSelection } from "@/core/project";
import { renderScreen, toastsShown } from "@/core/testing/render";
import { HubPage } from "./HubPage";
import { QueuePanel } from "./QueuePanel";
import type { QueueState } from "../model/queue";

async function openHub(
  world: World,
  { gamePath = FAKE_GAME_FOLDER as string | null, rulesRead = false } = {},
) {
  resetStores(world.user);
  serveWorld(world);
  if (gamePath) await window.api.store.set("gamePath", gamePath);
  if (rulesRead) await window.api.store.set("rulesRead", true);
  const view = renderScreen({ path: "/hub", element: <HubPage /> });
  await screen.findByTestId("hub");
  // The hero is drawn again for its project once the list arrives; a node held from before is gone.
  await waitFor(() => expect(view.queryClient.isFetching()).toBe(0));
  return view;
}

/** The hub of one project whose server is up, once Play can be pressed. */
async function openPlayableHub() {
  await openHub({
    projects: [project()],
    user: userRecord(),
    server: { online: true, players: 12, maxPlayers: 64 },
  });
  const play = await screen.findByTestId("play-button");
  await waitFor(() => expect(play).toBeEnabled());
  return play;
}

const actionArea = () => screen.getByTestId("action-area");

beforeEach(() => resetStores(null));

describe("hub's card pictures", () => {
  it("decode the built-in characters at the width drawn, and take a project's picture as given", async () => {
    await openHub({
      projects: [
        project({
          capabilities: ["GAME_SERVERS", "PATCH_NOTES", "RECRUITMENT"],
          launcherCommunityImageUrl: "/uploads/community.png",
        }),
      ],
      user: userRecord(),
      server: { online: true },
    });
    const picture = (kind: string) =>
      screen.getByTestId("promo-cards").querySelector(`[data-card="${kind}"] img`)!;
    await waitFor(() => expect(picture("community")).toBeTruthy());
    for (const [kind, name] of [
      ["patch", "character_1"],
      ["recruitment", "character_2"],
    ]) {
      const srcset = picture(kind).getAttribute("srcset") ?? "";
      expect(srcset).toMatch(
        new RegExp(`${name}_card_small[^ ]*\\.png 240w, [^ ]*${name}_card[^_ ]*\\.png 460w`),
      );
      expect(picture(kind)).toHaveAttribute("sizes", "230px");
    }
    expect(picture("community").getAttribute("src")).toMatch(/\/uploads\/community\.png$/);
    expect(picture("community")).not.toHaveAttribute("srcset");
    expect(picture("community")).not.toHaveAttribute("sizes");
  });
});

describe("hub without a published project", () => {
  it("falls back on every text and shows only the community card", async () => {
    await openHub({ projects: [], user: userRecord() });
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("MORVANE RP");
    expect(screen.getByText(/Plongez dans un univers RP immersif/)).toBeInTheDocument();
    expect(actionArea()).toHaveTextContent("Aucun serveur jouable disponible");
    const cards = within(screen.getByTestId("promo-cards")).getAllByRole("button");
    expect(cards).toHaveLength(1);
    expect(cards[0]).toHaveTextContent("Aucun serveur");
    expect(screen.queryByTestId("server-pill")).toBeNull();
    expect(screen.queryByTestId("onboarding-card")).toBeNull();
  });
});

describe("play gate on the hub", () => {
  it("with the whitelist pending: empty action area, no pill, step 1 in amber", async () => {
    const pending = project({
      capabilities: ["GAME_SERVERS", "WHITELIST"],
      whitelistStatus: "pending",
    });
    await openHub({ projects: [pending], user: userRecord() });
    const card = await screen.findByTestId("onboarding-card");
    expect(card).toHaveTextContent("Étape 1/2");
    expect(card).toHaveTextContent("Whitelist en attente");
    expect(card.style.getPropertyValue("--step-accent")).toBe("#f59e0b");
    await userEvent.click(within(card).getByRole("button", { name: /Voir/ }));
    expect(screen.getByTestId("landed")).toHaveTextContent("/recruitment");
  });

  it("without a game folder: Play disabled as install required, install step 2 of 3", async () => {
    const p = project({ capabilities: ["GAME_SERVERS", "WHITELIST", "RULES"] });
    await openHub({ projects: [p], user: userRecord() }, { gamePath: null });
    const play = await screen.findByTestId("play-button");
    await waitFor(() => expect(play).toHaveTextContent("Installation requise"));
    expect(play).toBeDisabled();
    expect(await screen.findByTestId("onboarding-card")).toHaveTextContent("Étape 2/3");
    expect(screen.getByTestId("server-pill")).toHaveTextContent(/^En ligne\s*·\s*0\/64$/);
  });

  it("settings that cannot be read: Play disabled with that reason, not as install required", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    window.__tarnwickStandIn!.handle("store_get", () => {
      throw "settings.json unreadable";
    });
    await openHub({ projects: [project()], user: userRecord() }, { gamePath: null });
    const play = await screen.findByTestId("play-button");
    await waitFor(() => expect(play).toHaveTextContent("Paramètres illisibles"));
    expect(play).not.toHaveTextContent("Installation requise");
    expect(play).toBeDisabled();
    expect(errors).toHaveBeenCalledWith(
      "Reading the game folder failed:",
      "settings.json unreadable",
    );
    errors.mockRestore();
  });

  it("rules step: Play stays enabled and Read sets the flag before the rules open", async () => {
    const p = project({ capabilities: ["GAME_SERVERS", "RULES"] });
    await openHub({ projects: [p], user: userRecord() });
    const play = await screen.findByTestId("play-button");
    await waitFor(() => expect(play).toBeEnabled());
    expect(play).toHaveTextContent("Jouer");
    const card = await screen.findByTestId("onboarding-card");
    expect(card).toHaveTextContent("Étape 2/2");
    await userEvent.click(within(card).getByRole("button", { name: /Lire/ }));
    expect(screen.getByTestId("landed")).toHaveTextContent("/reglement");
    await waitFor(() => expect(window.__tarnwickStandIn!.settings().rulesRead).toBe(true));
  });

  it.each([
    [
      "outdated launcher",
      { forceUpdate: { enabled: true, minVersion: "1.0.52" } },
      "Mise à jour requise",
      "Mise à jour requise",
    ],
    [
      "maintenance with an announcement",
      {
        maintenance: { enabled: true, message: "Retour à 20h" },
        announcement: { title: "Soirée" },
      },
      "Maintenance",
      "Retour à 20h",
    ],
  ])("%s: notice and a disabled Play", async (_name, siteState, label, noticeText) => {
    await openHub({ projects: [project()], user: userRecord(), siteState });
    const play = await screen.findByTestId("play-button");
    await waitFor(() => expect(play).toHaveTextContent(label));
    expect(play).toBeDisabled();
    expect(screen.getAllByTestId("hub-notice")).toHaveLength(1);
    expect(screen.getByTestId("hub-notice")).toHaveTextContent(noticeText);
  });

  it("offline server: the muted offline line and a grey pill", async () => {
    await openHub({ projects: [project()], user: userRecord(), server: { online: false } });
    await waitFor(() => expect(actionArea()).toHaveTextContent("Serveur hors ligne"));
    expect(screen.getByTestId("server-pill")).toHaveTextContent("Hors ligne");
    expect(screen.getByTestId("promo-cards")).toHaveTextContent("Hors ligne");
  });
});

describe("queue on the hub", () => {
  const thirdOfTen: QueueState = {
    inQueue: true,
    status: "WAITING",
    serverId: "srv-1",
    position: 3,
    waitingCount: 10,
  };

  it("reads out the position and each of its changes, not the whole panel", async () => {
    let show: (queue: QueueState) => void = () => {};
    function Panel() {
      const [queue, setQueue] = useState<QueueState>(thirdOfTen);
      show = setQueue;
      return <QueuePanel queue={queue} onLeave={() => {}} />;
    }
    renderScreen({ path: "/", element: <Panel /> });
    const panel = await screen.findByTestId("queue-panel");
    const position = within(panel).getByRole("status");
    await waitFor(() => expect(position).toHaveTextContent("Position 3 / 10"));
    expect(panel).not.toHaveAttribute("aria-live");
    act(() => show({ ...thirdOfTen, position: 2 }));
    // The same region with the new text: that is what a screen reader announces.
    expect(within(panel).getByRole("status")).toBe(position);
    expect(position).toHaveTextContent("Position 2 / 10");
    act(() => show({ ...thirdOfTen, status: "LAUNCHING" }));
    expect(position).not.toHaveTextContent("Position");
  });

  it("Play joins the queue, shows the position and the bar, and leaving brings Play back", async () => {
    server.use(
      http.post(`${API}/queue/join`, () => HttpResponse.json(thirdOfTen)),
      http.get(`${API}/queue/status`, () => HttpResponse.json(thirdOfTen)),
      http.delete(`${API}/queue/leave`, () => new HttpResponse(null, { status: 204 })),
    );
    const play = await openPlayableHub();
    await userEvent.click(play);
    const panel = await screen.findByTestId("queue-panel");
    expect(panel).toHaveTextContent("File d'attente");
    expect(panel).toHaveTextContent("Position 3 / 10");
    expect(within(panel).getByRole("progressbar")).toHaveAttribute("aria-valuenow", "80");
    await userEvent.click(within(panel).getByRole("button", { name: "Quitter la file" }));
    expect(await screen.findByTestId("play-button")).toBeInTheDocument();
    expect(usePlayStore.getState().queueState).toEqual({ inQueue: false, status: "IDLE" });
  });
  it("shows Play busy from the press until the server answers, and takes no second press meanwhile", async () => {
    let answer: () => void = () => {};
    const answered = new Promise<void>((resolve) => (answer = resolve));
    const joins: string[] = [];
    server.use(
      http.post(`${API}/queue/join`, async () => {
        joins.push("join");
        await answered;
        return HttpResponse.json({ message: "Serveur plein" }, { status: 503 });
      }),
    );
    const play = await openPlayableHub();
    await userEvent.click(play);
    expect(play).toHaveAttribute("aria-busy", "true");
    await waitFor(() => expect(joins).toHaveLength(1));
    await userEvent.click(play);
    expect(play).toHaveAttribute("aria-busy", "true");
    answer();
    await waitFor(() => expect(play).not.toHaveAttribute("aria-busy"));
    expect(play).toBeEnabled();
    expect(joins).toHaveLength(1);
    expect(toastsShown()).toContainEqual(expect.objectContaining({ message: "Serveur plein" }));
  });
});

describe("ban", () => {
  it("a banned player sees the ban panel even with the server offline", async () => {
    const ban = {
      reason: "Triche",
      issuedBy: "Modo",
      expiresAt: new Date(Date.now() + (26 * 60 + 5) * 60_000 + 30_000).toISOString(),
    };
    await openHub({ projects: [project()], user: userRecord({ ban }), server: { online: false } });
    const panel = await screen.findByTestId("ban-panel");
    expect(panel).toHaveTextContent("Ban temporaire");
    expect(panel).toHaveTextContent("1j 2h restants");
    await userEvent.click(within(panel).getByRole("button", { name: "Ban temporaire" }));
    const dialog = await screen.findByRole("dialog");
    expect(dialog).toHaveTextContent("Triche");
    expect(dialog).toHaveTextContent("Modo");
    expect(within(dialog).queryByRole("button", { name: "Contester ce ban" })).toBeNull();
  });

  it("a permanent ban can be appealed once; the refreshed user then shows the green line", async () => {
    const ban = { reason: null, issuedBy: "Admin", expiresAt: null };
    let contested = false;
    await openHub({ projects: [project()], user: userRecord({ ban }) });
    server.use(
      http.post(`${API}/auth/contest-ban`, () => {
        contested = true;
        return HttpResponse.json({ ok: true });
      }),
      http.get(`${API}/auth/me`, () =>
        HttpResponse.json(userRecord({ ban, hasContestedBan: contested })),
      ),
    );
    await userEvent.click(
      within(await screen.findByTestId("ban-panel")).getByRole("button", { name: "Ban permanent" }),
    );
    const dialog = await screen.findByRole("dialog");
    expect(dialog).not.toHaveTextContent("Raison");
    expect(dialog).toHaveTextContent("Vous pouvez contester ce ban une seule fois.");
    await userEvent.click(within(dialog).getByRole("button", { name: "Contester ce ban" }));
    expect(await within(dialog).findByTestId("ban-contested")).toHaveTextContent(
      "Contestation envoyée",
    );
    expect(within(dialog).queryByRole("button", { name: "Contester ce ban" })).toBeNull();
    expect(toastsShown()).toContainEqual({
      type: "success",
      title: "Contestation envoyée",
      message: "L'équipe staff examinera votre cas.",
    });
  });

  it("a failed appeal shows the server's message and the button works again", async () => {
    const ban = { issuedBy: "Admin", expiresAt: null };
    await openHub({ projects: [project()], user: userRecord({ ban }) });
    server.use(
      http.post(`${API}/auth/contest-ban`, () =>
        HttpResponse.json({ message: "Déjà contesté" }, { status: 409 }),
      ),
    );
    await userEvent.click(
      within(await screen.findByTestId("ban-panel")).getByRole("button", { name: "Ban permanent" }),
    );
    const dialog = await screen.findByRole("dialog");
    await userEvent.click(within(dialog).getByRole("button", { name: "Contester ce ban" }));
    await waitFor(() =>
      expect(toastsShown()).toContainEqual({
        type: "error",
        title: "Erreur",
        message: "Déjà contesté",
      }),
    );
    expect(within(dialog).getByRole("button", { name: "Contester ce ban" })).toBeEnabled();
  });
});

describe("project switcher", () => {
  it("wraps around with the arrows and switches from the drop-down", async () => {
    const a = project({ id: "a", name: "Alpha", launcherTitle: "Alpha City" });
    const b = project({ id: "b", name: "Bravo" });
    const c = project({ id: "c", name: "", icon: "🎲" });
    const patched: unknown[] = [];
    await openHub({ projects: [a, b, c], activeProjectId: "a", user: userRecord() });
    server.use(
      http.patch(`${API}/projects/launcher-active`, async ({ request }) => {
        patched.push(await request.json());
        return HttpResponse.json({});
      }),
    );
    await waitFor(() =>
      expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("ALPHA CITY"),
    );
    // The left arrow of the first project points to the last one, which has no name.
    await userEvent.click(screen.getByRole("button", { name: "Changer de projet" }));
    expect(useProjectSelection.getState().selectedProjectId).toBe("c");
    expect(screen.getByRole("button", { name: "Afficher Alpha" })).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: /Afficher Alpha/ }));
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("ALPHA CITY");

    await userEvent.click(screen.getByRole("button", { expanded: false, name: /Alpha/ }));
    await userEvent.click(screen.getByRole("option", { name: /Bravo/ }));
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("BRAVO");
    expect(screen.queryByRole("listbox")).toBeNull();
    await waitFor(() =>
      expect(patched).toEqual([{ projectId: "c" }, { projectId: "a" }, { projectId: "b" }]),
    );
  });
});
