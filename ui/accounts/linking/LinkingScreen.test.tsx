import { beforeEach, describe, expect, it, vi } from "vitest";
import { act, screen, within, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { API, server } from "@/core/testing/server";
import type { UserRecord } from "@/core/api/records";
import { http, HttpResponse } from "msw";
import { renderScreen, resetInterface, signIn } from "@/core/testing/render";
import { UNLINKED, userRecord } from "@/core/testing/fixtures";
import { useSession } from "@/core/session";
import { signedInAccountsRoutes } from "../signed_in_routes";

beforeEach(() => resetInterface());

/** The screen as the route table holds it, with its session check. */
function open() {
  const linking = signedInAccountsRoutes.open!.filter((route) => route.path === "/linking");
  return renderScreen({ path: "/linking", routes: linking });
}

const card = (name: string) => screen.getByRole("article", { name });
const mainButton = () => screen.getByRole("button", { name: /Comptes requis|Accéder au launcher/ });
const deepLink = (url: string) =>
  act(async () => window.__tarnwickStandIn!.emit("deep-link-urls", [url]));

/** Answers "/auth/me" with the given records in turn, counting the reads. */
function meReplies(...users: UserRecord[]) {
  const reads = { count: 0 };
  let release: () => void = () => {};
  const gate = new Promise<void>((resolve) => (release = resolve));
  server.use(
    http.get(`${API}/auth/me`, async () => {
      const user = users[Math.min(reads.count, users.length - 1)];
      reads.count += 1;
      await gate;
      return HttpResponse.json(user);
    }),
  );
  return { reads, release };
}

describe("account linking", () => {
  it.each([
    { name: "no link yet", links: {} },
    // Discord comes first even when the server already holds a Steam id.
    { name: "only a Steam id", links: { steamId: "s-1", steamUsername: "Aldric le Brave" } },
  ])(
    "starts with Discord ($name): Steam locked, the hint shown, the main button disabled",
    async ({ links }) => {
      const user = userEvent.setup();
      signIn(userRecord({ ...UNLINKED, id: "u-42", ...links }));
      open();
      expect(screen.getByText("2").closest("[aria-current=step]")).toHaveTextContent("Discord");
      const steam = card("Steam");
      expect(within(steam).getByRole("button", { name: "Verrouillé" })).toBeDisabled();
      expect(
        within(steam).getByText("Requis pour la whitelist et lancer le jeu."),
      ).toBeInTheDocument();
      expect(
        screen.getByText("Commencez par lier votre compte Discord avant de pouvoir lier Steam."),
      ).toBeInTheDocument();
      expect(mainButton()).toBeDisabled();
      expect(mainButton()).toHaveTextContent("Comptes requis");
      await user.click(within(card("Discord")).getByRole("button", { name: "Lier" }));
      expect(window.__tarnwickStandIn!.openedUrls()).toEqual([`${API}/auth/discord?state=u-42`]);
    },
  );

  it("re-reads the user for a Discord return link, with the main button spinning meanwhile", async () => {
    signIn(userRecord({ ...UNLINKED, id: "u-42" }));
    const me = meReplies(
      userRecord({ ...UNLINKED, id: "u-42", discordId: "d-1", discordUsername: "aldric" }),
    );
    open();
    await deepLink("tarnwick://auth/discord?status=ok");
    await waitFor(() => expect(me.reads.count).toBe(1));
    expect(screen.getByRole("button", { name: "Comptes requis" })).toHaveAttribute(
      "aria-busy",
      "true",
    );
    me.release();
    expect(await within(card("Discord")).findByText("@aldric")).toBeInTheDocument();
    expect(screen.getByText("3").closest("[aria-current=step]")).toHaveTextContent("Steam");
    const link = within(card("Steam")).getByRole("button", { name: "Lier" });
    expect(link).toBeEnabled();
    expect(mainButton()).not.toHaveAttribute("aria-busy");
    expect(screen.queryByText(/Commencez par lier/)).toBeNull();
  });

  it("a Steam return that changed nothing re-reads once and leaves the screen as it was", async () => {
    const before = userRecord({ ...UNLINKED, discordId: "d-1", discordUsername: "aldric" });
    signIn(before);
    const me = meReplies(before);
    me.release();
    open();
    await deepLink("tarnwick-rp://link/steam?error=cancelled");
    await waitFor(() => expect(me.reads.count).toBe(1));
    await waitFor(() => expect(mainButton()).not.toHaveAttribute("aria-busy"));
    expect(within(card("Steam")).getByRole("button", { name: "Lier" })).toBeEnabled();
    expect(mainButton()).toBeDisabled();
    expect(me.reads.count).toBe(1);
  });

  it("leaves other links, such as a payment return, to the shell", async () => {
    signIn(userRecord(UNLINKED));
    const me = meReplies(userRecord(UNLINKED));
    me.release();
    open();
    await deepLink("tarnwick://boutique/success?session_id=cs_1");
    await deepLink("tarnwick://boutique/cancel");
    // A read for either of those would have reached the server before this one's.
    await deepLink("tarnwick://auth/discord-help");
    await waitFor(() => expect(me.reads.count).toBeGreaterThan(0));
    expect(me.reads.count).toBe(1);
  });

  it("shows the ready state once both are linked and waits for the user to go on", async () => {
    const user = userEvent.setup();
    signIn(
      userRecord({
        ...UNLINKED,
        discordId: "d-1",
        discordUsername: null,
        steamId: "s-1",
        steamUsername: "Aldric le Brave",
      }),
    );
    open();
    expect(
      within(card("Discord")).getByText("Identifiant, pseudo et avatar récupérés."),
    ).toBeInTheDocument();
    expect(within(card("Steam")).getByText("Aldric le Brave")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Lier" })).toBeNull();
    expect(
      screen.getByText("✓ Tous les comptes sont liés — accès complet débloqué"),
    ).toBeInTheDocument();
    expect(screen.queryByTestId("landed")).toBeNull();
    await user.click(screen.getByRole("button", { name: "Accéder au launcher" }));
    expect(await screen.findByTestId("landed")).toHaveTextContent("/hub");
  });

  it("sends a signed-out user to the sign-in screen", async () => {
    open();
    expect(await screen.findByTestId("landed")).toHaveTextContent("/auth");
    expect(screen.queryByRole("button", { name: "Lier" })).toBeNull();
  });

  it("a refused re-read signs out and leaves for the sign-in screen", async () => {
    signIn(userRecord(UNLINKED));
    server.use(
      http.get(`${API}/auth/me`, () => HttpResponse.json({ message: "expired" }, { status: 401 })),
    );
    open();
    await screen.findByRole("article", { name: "Discord" });
    await deepLink("tarnwick://auth/discord");
    expect(await screen.findByTestId("landed")).toHaveTextContent("/auth");
    expect(useSession.getState().isAuthenticated).toBe(false);
    expect(window.__tarnwickStandIn!.openedUrls()).toEqual([]);
  });

  it("stops watching when the screen closes", async () => {
    signIn(userRecord(UNLINKED));
    const refreshUser = vi.fn(async () => {});
    useSession.setState({ refreshUser });
    const view = open();
    await screen.findByRole("article", { name: "Discord" });
    await deepLink("tarnwick://auth/discord");
    expect(refreshUser).toHaveBeenCalledTimes(1);
    view.unmount();
    await deepLink("tarnwick://auth/discord");
    expect(refreshUser).toHaveBeenCalledTimes(1);
  });
});
