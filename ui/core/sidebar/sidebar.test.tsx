import { onlineManager } from "@tanstack/react-query";
import { act, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { NotificationList, UserRecord } from "../api/records";
import { i18n } from "../i18n";
import { initialSessionState, useSession } from "../session";
import { renderScreen } from "../testing/render";
import { API, server } from "../testing/server";
import { userRecord } from "../testing/fixtures";
import { useToastStore } from "../toasts";
import { SignedInLayout } from "./SignedInLayout";

function listOf(overrides: Partial<NotificationList> = {}): NotificationList {
  return {
    unread: 1,
    items: [
      {
        id: "n1",
        title: "Whitelist",
        message: "Votre candidature a été acceptée",
        createdAt: "2026-12-20T13:05:09Z",
        readAt: null,
      },
      {
        id: "n2",
        title: "Boutique",
        message: "Merci pour votre achat",
        createdAt: "2026-12-19T08:00:00Z",
        readAt: "2026-12-19T09:00:00Z",
      },
    ],
    ...overrides,
  };
}

interface ServerState {
  list: NotificationList;
  notificationsStatus: number;
  balance: number;
  calls: string[];
}

function serve(state: ServerState) {
  server.use(
    http.get(`${API}/notifications`, () => {
      state.calls.push("GET /notifications");
      return state.notificationsStatus === 200
        ? HttpResponse.json(state.list)
        : HttpResponse.json({ message: "down" }, { status: state.notificationsStatus });
    }),
    http.patch(`${API}/notifications/read-all`, () => {
      state.calls.push("PATCH /notifications/read-all");
      state.list = {
        ...state.list,
        unread: 0,
        items: state.list.items.map((item) => ({ ...item, readAt: "2026-12-20T14:00:00Z" })),
      };
      return HttpResponse.json({ ok: true });
    }),
    http.delete(`${API}/notifications`, () => {
      state.calls.push("DELETE /notifications");
      state.list = { unread: 0, items: [] };
      return HttpResponse.json({ ok: true });
    }),
    http.get(`${API}/shop/me`, () => HttpResponse.json({ creditBalance: state.balance })),
    // No published project: the navigation shows every entry the account allows.
    http.get(`${API}/projects/published`, () => HttpResponse.json([])),
    http.get(`${API}/projects/launcher-active`, () => HttpResponse.json({ projectId: null })),
  );
}

function renderLayout(user: UserRecord, path = "/hub") {
  useSession.setState({
    ...initialSessionState,
    user,
    isAuthenticated: true,
    isInitialized: true,
    token: "t",
  });
  return renderScreen({
    path,
    routes: [
      {
        element: <SignedInLayout />,
        children: [
          "/hub",
          "/boutique",
          "/recruitment",
          "/reglement",
          "/patchnotes",
          "/tickets",
          "/staff",
          "/settings",
        ].map((route) => ({
          path: route,
          element: <h1>{route}</h1>,
        })),
      },
    ],
  });
}

let state: ServerState;
beforeEach(() => {
  state = { list: listOf(), notificationsStatus: 200, balance: 12345, calls: [] };
  serve(state);
});
afterEach(() => {
  useSession.setState({ ...initialSessionState });
  vi.restoreAllMocks();
  // The Query cache hears the same offline signal; give the next test its network back.
  onlineManager.setOnline(true);
});

const nav = () => within(screen.getByRole("navigation"));

describe("sidebar", () => {
  it("shows identity, role, the French-grouped balance, and navigates", async () => {
    const user = userEvent.setup();
    const { router } = renderLayout(
      userRecord({ username: "ada", role: "MODERATOR", discordId: "d1", discordAvatar: null }),
    );
    expect(screen.getByTestId("avatar")).toHaveTextContent("A");
    expect(screen.getByText("ada")).toBeInTheDocument();
    expect(screen.getByText("Moderator")).toBeInTheDocument();
    expect(screen.getByTestId("verified-badge")).toBeInTheDocument();
    await waitFor(() => expect(screen.getByTestId("balance").textContent).toBe("12\u202F345"));

    expect(nav().getByRole("button", { name: "Accueil" })).toHaveAttribute("aria-current", "page");
    await user.click(nav().getByRole("button", { name: "Staff" }));
    expect(router.state.location.pathname).toBe("/staff");
    await user.click(screen.getByRole("button", { name: "Paramètres" }));
    expect(router.state.location.pathname).toBe("/settings");
  });

  it("draws the balance's coin from its own small picture, not the shop's large one", () => {
    renderLayout(userRecord());
    const coin = screen.getByTestId("balance").querySelector("img")!;
    expect(coin.getAttribute("src")).toMatch(/quillet_coin[^/]*\.png$/);
  });

  it("dims the shop for a banned user and keeps them out of it", async () => {
    const user = userEvent.setup();
    const { router } = renderLayout(userRecord({ ban: { issuedBy: "mod", reason: "triche" } }));
    const shop = nav().getByRole("button", { name: "Boutique" });
    expect(shop).toHaveAttribute("aria-disabled", "true");
    expect(shop).toHaveAttribute("title", "Accès restreint : compte banni");
    await user.click(shop);
    expect(router.state.location.pathname).toBe("/hub");
  });

  it("falls back to the default name, the letter U, and hides an avatar that fails", async () => {
    renderLayout(userRecord({ username: "", role: "", discordId: "9", discordAvatar: "bad" }));
    expect(screen.getAllByText("Joueur")).toHaveLength(2);
    const img = screen.getByTestId("avatar").querySelector("img")!;
    expect(img).toHaveAttribute("src", "https://cdn.discordapp.com/avatars/9/bad.png?size=64");
    act(() => {
      img.dispatchEvent(new Event("error"));
    });
    expect(screen.getByTestId("avatar").querySelector("img")).toBeNull();
    expect(screen.getByTestId("avatar")).toHaveTextContent("U");
  });
});

describe("brand header", () => {
  it("takes its text from the catalogue", () => {
    const catalogued = i18n.getResource("fr", "layout", "sidebar.brand");
    i18n.addResource("fr", "layout", "sidebar.brand", "Ostrelyn");
    try {
      renderLayout(userRecord());
      expect(screen.getByTestId("sidebar-brand")).toHaveTextContent("OOstrelyn");
    } finally {
      i18n.addResource("fr", "layout", "sidebar.brand", catalogued);
    }
  });
});

describe("connection dot", () => {
  it.each([
    { name: "ok", online: true, status: 200, label: "Connexion correcte" },
    { name: "unstable", online: true, status: 503, label: "Connexion instable" },
    { name: "offline", online: false, status: 503, label: "Déconnecté du launcher" },
  ])("$name", async ({ online, status, label }) => {
    vi.spyOn(navigator, "onLine", "get").mockReturnValue(online);
    state.notificationsStatus = status;
    renderLayout(userRecord());
    await waitFor(() => expect(state.calls).toContain("GET /notifications"));
    await waitFor(() => expect(screen.getByTestId("connection-dot")).toHaveAccessibleName(label));
    expect(screen.getByTestId("connection-dot")).toHaveAttribute("title", label);
  });

  it("follows the system's online and offline signals", async () => {
    const onLine = vi.spyOn(navigator, "onLine", "get").mockReturnValue(true);
    renderLayout(userRecord());
    await waitFor(() =>
      expect(screen.getByTestId("connection-dot")).toHaveAccessibleName("Connexion correcte"),
    );
    onLine.mockReturnValue(false);
    act(() => void window.dispatchEvent(new Event("offline")));
    expect(screen.getByTestId("connection-dot")).toHaveAccessibleName("Déconnecté du launcher");
  });
});

describe("notification centre", () => {
  it("opens under the bell with a fresh read, marks all read, clears, and closes on an outside press", async () => {
    const user = userEvent.setup();
    renderLayout(userRecord());
    const bell = screen.getByRole("button", { name: "Notifications" });
    await waitFor(() => expect(bell.querySelector("span[aria-hidden]")).not.toBeNull()); // unread dot
    const readsBefore = state.calls.filter((call) => call === "GET /notifications").length;

    await user.click(bell);
    const centre = screen.getByTestId("notification-centre");
    await waitFor(() =>
      expect(state.calls.filter((call) => call === "GET /notifications").length).toBe(
        readsBefore + 1,
      ),
    );
    expect(within(centre).getByText("Whitelist")).toBeInTheDocument();
    expect(within(centre).getByText("20/12/2026", { exact: false })).toBeInTheDocument();
    expect(centre.querySelectorAll("[data-unread]")).toHaveLength(1);

    await user.click(within(centre).getByRole("button", { name: "Tout lire" }));
    await waitFor(() =>
      expect(within(centre).queryByRole("button", { name: "Tout lire" })).toBeNull(),
    );
    expect(state.calls).toContain("PATCH /notifications/read-all");

    const clear = within(centre).getByRole("button", { name: "Vider" });
    expect(clear).toHaveAttribute("title", "Tout supprimer");
    await user.click(clear);
    await waitFor(() =>
      expect(within(centre).getByText("Aucune notification")).toBeInTheDocument(),
    );
    expect(within(centre).queryByRole("button", { name: "Vider" })).toBeNull();

    await user.click(within(centre).getByText("Aucune notification"));
    expect(screen.getByTestId("notification-centre")).toBeInTheDocument();
    await user.click(screen.getByRole("heading", { name: "/hub" }));
    expect(screen.queryByTestId("notification-centre")).toBeNull();
  });

  it("shows neither button with nothing unread and no items, and the bell closes it again", async () => {
    const user = userEvent.setup();
    state.list = { unread: 0, items: [] };
    renderLayout(userRecord());
    const bell = screen.getByRole("button", { name: "Notifications" });
    await user.click(bell);
    const centre = screen.getByTestId("notification-centre");
    expect(within(centre).getByText("Aucune notification")).toBeInTheDocument();
    expect(within(centre).queryAllByRole("button")).toHaveLength(0);
    await user.click(bell);
    expect(screen.queryByTestId("notification-centre")).toBeNull();
  });

  it("closes when the gear is pressed, before the settings open", async () => {
    const user = userEvent.setup();
    const { router } = renderLayout(userRecord());
    await user.click(screen.getByRole("button", { name: "Notifications" }));
    expect(screen.getByTestId("notification-centre")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Paramètres" }));
    expect(router.state.location.pathname).toBe("/settings");
    expect(screen.queryByTestId("notification-centre")).toBeNull();
    expect(screen.getByRole("button", { name: "Notifications" })).toHaveAttribute(
      "aria-expanded",
      "false",
    );
  });

  it("keeps the list as it was when mark-all-read fails, and shows nothing", async () => {
    const user = userEvent.setup();
    let refused = false;
    useToastStore.setState({ toasts: [] });
    server.use(
      http.patch(
        `${API}/notifications/read-all`,
        () => ((refused = true), HttpResponse.json({ message: "nope" }, { status: 500 })),
      ),
    );
    renderLayout(userRecord());
    await user.click(screen.getByRole("button", { name: "Notifications" }));
    const centre = screen.getByTestId("notification-centre");
    await user.click(await within(centre).findByRole("button", { name: "Tout lire" }));
    await waitFor(() => expect(refused).toBe(true));
    await waitFor(() =>
      expect(within(centre).getByRole("button", { name: "Tout lire" })).toBeEnabled(),
    );
    expect(centre.querySelectorAll("[data-unread]")).toHaveLength(1);
    expect(useToastStore.getState().toasts).toEqual([]);
    expect(screen.queryByText("nope")).toBeNull();
  });
});
