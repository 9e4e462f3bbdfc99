import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { API, server } from "@/core/testing/server";
import { i18n } from "@/core/i18n";
import type { ProjectRecord, SanctionsRecord, UserRecord } from "@/core/api/records";
import { FAKE_GAME_FOLDER } from "@/core/bridge/browser_transport";
import { useSession } from "@/core/session";
import { http, HttpResponse } from "msw";
import { errorReply, renderScreen, resetInterface, signIn } from "@/core/testing/render";
import { UNLINKED, userRecord } from "@/core/testing/fixtures";
import { useMotionStore } from "@/core/motion";
import { SettingsPage } from "./SettingsPage";

beforeEach(() => resetInterface());
afterEach(() => vi.useRealTimers());

/** The page for `user`; the launcher shows `shown` (first of the published list) when given. */
function open(
  user: UserRecord = userRecord({ ...UNLINKED, discordId: "d-1", steamId: "s-1" }),
  shown?: Partial<ProjectRecord>,
) {
  signIn(user);
  server.use(
    http.get(`${API}/projects/published`, () =>
      HttpResponse.json(shown ? [{ id: "p1", name: "P", icon: "P", ...shown }] : []),
    ),
    http.get(`${API}/projects/launcher-active`, () => HttpResponse.json({ projectId: null })),
  );
  return renderScreen({ path: "/settings", element: <SettingsPage /> });
}

async function toTab(user: ReturnType<typeof userEvent.setup>, name: string) {
  await user.click(screen.getByRole("tab", { name }));
}

async function toastMessage(title: string) {
  const heading = await screen.findByText(title, { selector: "[data-testid=toast] p" });
  return heading.nextElementSibling?.textContent ?? "";
}

describe("settings page", () => {
  it("opens on the profile among five tabs and keeps only the current tab's content", async () => {
    const user = userEvent.setup();
    open(userRecord({ ...UNLINKED, username: "aldric", discordId: "d-1", steamId: "s-1" }));
    expect(screen.getAllByRole("tab").map((tab) => tab.textContent)).toEqual([
      "Profil",
      "Compte",
      "Sanctions",
      "Connexions",
      "Jeu",
    ]);
    expect(screen.getByRole("tab", { name: "Profil" })).toHaveAttribute("aria-selected", "true");
    expect(screen.getByText("AL")).toBeInTheDocument();
    expect(screen.getByLabelText("Nom d'affichage")).toBeDisabled();
    expect(screen.getByLabelText("Nom d'affichage")).toHaveValue("aldric");

    const newsletter = screen.getByRole("switch", { name: "Newsletter" });
    await user.click(newsletter);
    expect(newsletter).toHaveAttribute("aria-checked", "true");
    await toTab(user, "Compte");
    await toTab(user, "Profil");
    expect(screen.getByRole("switch", { name: "Newsletter" })).toHaveAttribute(
      "aria-checked",
      "false",
    );
  });

  it("reads the game folder again each time the game tab opens", async () => {
    const user = userEvent.setup();
    open();
    const reads = () =>
      window
        .__tarnwickStandIn!.calls()
        .filter((call) => call.cmd === "store_get" && call.args.key === "gamePath").length;
    await toTab(user, "Jeu");
    await waitFor(() => expect(reads()).toBe(1));
    await toTab(user, "Connexions");
    await toTab(user, "Jeu");
    await waitFor(() => expect(reads()).toBe(2));
  });
});

describe("account tab", () => {
  it("shows the e-mail, the version, and opens the reset page", async () => {
    const user = userEvent.setup();
    open();
    await toTab(user, "Compte");
    expect(screen.getByLabelText("Adresse e-mail")).toHaveValue("ada@example.test");
    expect(await screen.findByText("v1.0.51")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Réinitialiser le mot de passe" }));
    expect(window.__tarnwickStandIn!.openedUrls()).toEqual(["http://site.test/reset-password"]);
  });

  it("offers the animations choice, applies it at once and keeps it in the settings store", async () => {
    const user = userEvent.setup();
    open();
    await toTab(user, "Compte");
    const choice = screen.getByRole("group", { name: "Animations" });
    const pressed = () =>
      within(choice)
        .getAllByRole("button")
        .filter((button) => button.getAttribute("aria-pressed") === "true")
        .map((button) => button.textContent);
    expect(
      within(choice)
        .getAllByRole("button")
        .map((b) => b.textContent),
    ).toEqual(["Système", "Réduites", "Complètes"]);
    expect(pressed()).toEqual(["Système"]);
    const stored = () =>
      window
        .__tarnwickStandIn!.calls()
        .filter((call) => call.cmd === "store_set")
        .map((call) => call.args);

    await user.click(within(choice).getByRole("button", { name: "Réduites" }));
    expect(pressed()).toEqual(["Réduites"]);
    expect(document.documentElement.dataset.motion).toBe("reduced");
    await waitFor(() => expect(stored()).toEqual([{ key: "animations", value: "reduced" }]));

    await user.click(within(choice).getByRole("button", { name: "Système" }));
    expect(document.documentElement.dataset.motion).toBeUndefined();
    await waitFor(() => expect(stored()).toHaveLength(2));

    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    window.__tarnwickStandIn!.handle("store_set", () => {
      throw "Failed to serialize store.";
    });
    await user.click(within(choice).getByRole("button", { name: "Complètes" }));
    expect(await toastMessage("Choix non enregistré")).toBe(
      "Le choix s'applique jusqu'à la fermeture du launcher, mais n'a pas pu être enregistré.",
    );
    expect(pressed()).toEqual(["Complètes"]);
    expect(logged).toHaveBeenCalled();
    act(() => useMotionStore.setState({ preference: "system" }));
  });

  it("opens the logs folder through the host, and says so when the host cannot", async () => {
    const user = userEvent.setup();
    open();
    await toTab(user, "Compte");
    await user.click(screen.getByRole("button", { name: "Ouvrir le dossier des journaux" }));
    expect(
      window.__tarnwickStandIn!.calls().filter((call) => call.cmd === "app_open_logs_folder"),
    ).toHaveLength(1);
    expect(screen.queryByText("Dossier non ouvert")).not.toBeInTheDocument();

    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    window.__tarnwickStandIn!.handle("app_open_logs_folder", () => {
      throw "xdg-open could not open the address (exit status 3)";
    });
    await user.click(screen.getByRole("button", { name: "Ouvrir le dossier des journaux" }));
    expect(await toastMessage("Dossier non ouvert")).toBe(
      "Le launcher n'a pas pu ouvrir le dossier des journaux.",
    );
    expect(logged).toHaveBeenCalledWith(
      "Opening the logs folder failed:",
      "xdg-open could not open the address (exit status 3)",
    );
  });

  it("copies the host's diagnostic with the update's and the game folder's state, and says so", async () => {
    const user = userEvent.setup();
    await window.api.store.set("gamePath", FAKE_GAME_FOLDER);
    open();
    await toTab(user, "Compte");
    await user.click(screen.getByRole("button", { name: "Copier le diagnostic" }));
    expect(await toastMessage("Diagnostic copié")).toBe(
      "Collez-le dans votre ticket au support. Vos identifiants, adresses et noms en sont retirés.",
    );
    const [asked] = window
      .__tarnwickStandIn!.calls()
      .filter((call) => call.cmd === "app_get_diagnostics");
    expect(asked?.args).toEqual({
      interface:
        "Mise à jour: aucune en cours; dernière vérification: aucune depuis le démarrage\n" +
        `Dossier du jeu: ${FAKE_GAME_FOLDER} (Nanos World trouvé)\n`,
    });
    expect(await navigator.clipboard.readText()).toBe(
      "== Diagnostic Tarnwick ==\nLauncher: 1.0.51 (navigateur)\n" + asked!.args.interface,
    );

    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    window.__tarnwickStandIn!.handle("app_get_diagnostics", () => {
      throw "the log file could not be read";
    });
    await user.click(screen.getByRole("button", { name: "Copier le diagnostic" }));
    expect(await toastMessage("Diagnostic non copié")).toBe(
      "Le launcher n'a pas pu copier le diagnostic. Joignez plutôt le fichier de journal le plus récent.",
    );
    expect(logged).toHaveBeenCalledWith(
      "Copying the diagnostic failed:",
      "the log file could not be read",
    );
  });

  it("a user without language shows French; French sends nothing, English sends the change and switches", async () => {
    const user = userEvent.setup();
    const sent: unknown[] = [];
    server.use(
      http.patch(`${API}/auth/me/locale`, async ({ request }) => {
        sent.push(await request.json());
        return HttpResponse.json({ ok: true });
      }),
    );
    open(userRecord({ ...UNLINKED, discordId: "d-1", steamId: "s-1", locale: null }));
    await toTab(user, "Compte");
    const french = screen.getByRole("button", { name: "Français" });
    expect(french).toHaveAttribute("aria-pressed", "true");
    expect(french).toHaveAttribute("data-variant", "primary");
    expect(screen.getByRole("button", { name: "Anglais" })).toHaveAttribute(
      "data-variant",
      "secondary",
    );
    await user.click(french);
    expect(sent).toEqual([]);
    await user.click(screen.getByRole("button", { name: "Anglais" }));
    expect(await screen.findByRole("heading", { name: "Settings" })).toBeInTheDocument();
    expect(sent).toEqual([{ locale: "en" }]);
    expect(screen.getByRole("button", { name: "English" })).toHaveAttribute(
      "data-variant",
      "primary",
    );
    expect(window.localStorage.getItem("tarnwick.locale")).toBe("en");
    expect(useSession.getState().user?.locale).toBe("en");
  });

  it("a refused language change leaves language, stored language and user as they were", async () => {
    const user = userEvent.setup();
    let release: () => void = () => {};
    server.use(
      http.patch(`${API}/auth/me/locale`, async () => {
        await new Promise<void>((resolve) => (release = resolve));
        return errorReply(500, "boom");
      }),
    );
    open(userRecord({ ...UNLINKED, discordId: "d-1", steamId: "s-1", locale: "fr" }));
    await toTab(user, "Compte");
    await user.click(screen.getByRole("button", { name: "Anglais" }));
    await waitFor(() => expect(screen.getByRole("button", { name: "Français" })).toBeDisabled());
    expect(screen.getByRole("button", { name: "Anglais" })).toBeDisabled();
    release();
    expect(await toastMessage("Langue non modifiée")).toBe(
      "Impossible de mettre à jour la langue.",
    );
    expect(i18n.language).toBe("fr");
    expect(window.localStorage.getItem("tarnwick.locale")).toBeNull();
    expect(useSession.getState().user?.locale).toBe("fr");
    expect(screen.getByRole("button", { name: "Anglais" })).toBeEnabled();
  });

  it.each([
    ["up-to-date", "Aucune mise à jour", "Vous utilisez déjà la dernière version du launcher."],
    ["busy", "Déjà en cours", "Une vérification ou une installation est déjà en cours."],
    [
      "error",
      "Mise à jour impossible",
      "Le launcher n'a pas pu vérifier ou télécharger la mise à jour. Consultez le message d'erreur affiché.",
    ],
  ] as const)("an update check answering %s shows its toast", async (outcome, title, body) => {
    const user = userEvent.setup();
    window.api.updater = { ...window.api.updater, check: async () => outcome };
    open();
    await toTab(user, "Compte");
    await user.click(screen.getByRole("button", { name: "Vérifier les mises à jour" }));
    expect(await toastMessage(title)).toBe(body);
  });

  it("an update check answering found shows no toast and is labelled as checking meanwhile", async () => {
    const user = userEvent.setup();
    let answer: (outcome: "found") => void = () => {};
    window.api.updater = {
      ...window.api.updater,
      check: () => new Promise((resolve) => (answer = resolve)),
    };
    open();
    await toTab(user, "Compte");
    await user.click(screen.getByRole("button", { name: "Vérifier les mises à jour" }));
    expect(screen.getByRole("button", { name: "Vérification..." })).toBeDisabled();
    await act(async () => answer("found"));
    expect(await screen.findByRole("button", { name: "Vérifier les mises à jour" })).toBeEnabled();
    expect(screen.queryByTestId("toast")).toBeNull();
  });

  it("signs out to the sign-in screens", async () => {
    const user = userEvent.setup();
    await window.api.store.set("authToken", "token-1");
    open();
    await toTab(user, "Compte");
    await user.click(screen.getByRole("button", { name: "Se déconnecter" }));
    expect(await screen.findByTestId("landed")).toHaveTextContent("/auth");
    expect(useSession.getState().isAuthenticated).toBe(false);
    expect(window.__tarnwickStandIn!.settings()).not.toHaveProperty("authToken");
  });
});

describe("sanctions tab", () => {
  // 3 March 2026, 14:05 on this machine's clock, whatever its time zone.
  const BAN_END = new Date(2026, 2, 3, 14, 5, 0).toISOString();
  const WARNED_AT = new Date(2026, 0, 15, 9, 30, 12).toISOString();

  const RECORD: SanctionsRecord = {
    whitelistStatus: "refused",
    activeBan: { reason: "Anti-jeu répété", issuedBy: "Modo", expiresAt: BAN_END },
    warnings: [{ id: "w1", reason: "Langage", issuedBy: "Helper", createdAt: WARNED_AT }],
    events: [
      { id: "e1", action: "WHITELIST_ACCEPTED", message: "Bienvenue", createdAt: WARNED_AT },
      { id: "e2", action: "shop.cart-cleared", message: "Panier vidé", createdAt: WARNED_AT },
      { id: "e3", action: "", message: "Autre", createdAt: WARNED_AT },
    ],
  };

  function serve(...replies: Array<() => Response>) {
    const reads = { count: 0 };
    server.use(
      http.get(`${API}/auth/me/sanctions`, () => {
        const reply = replies[Math.min(reads.count, replies.length - 1)];
        reads.count += 1;
        return reply();
      }),
    );
    return reads;
  }

  const figure = (label: string) => screen.getByText(label, { selector: "span" }).parentElement!;

  it.each(["fr", "en"] as const)(
    "shows cards, ban, warnings and history with French dates (%s)",
    async (language) => {
      const user = userEvent.setup();
      serve(() => HttpResponse.json(RECORD));
      open(userRecord({ ...UNLINKED, discordId: "d-1", steamId: "s-1", locale: language }), {
        whitelistStatus: "accepted",
      });
      await act(async () => void (await i18n.changeLanguage(language)));
      await toTab(user, "Sanctions");
      if (language === "fr") {
        expect(await screen.findByText("Ban temporaire actif")).toBeInTheDocument();
        expect(figure("Whitelist")).toHaveTextContent("Acceptée");
        expect(figure("Whitelist")).toHaveAttribute("data-accent", "green");
        expect(figure("Ban actif")).toHaveTextContent("Temporaire");
        expect(figure("Avertissements")).toHaveTextContent("1");
        expect(figure("Avertissements")).toHaveAttribute("data-accent", "amber");
        expect(screen.getByText("Par Modo — jusqu'au 03/03/2026 14:05:00")).toBeInTheDocument();
        expect(screen.getByText("Par Helper — jusqu'au 15/01/2026 09:30:12")).toBeInTheDocument();
        expect(screen.getByText("Whitelist acceptée")).toBeInTheDocument();
        expect(screen.getByText("Shop Cart Cleared")).toBeInTheDocument();
        expect(screen.getByText("Événement")).toBeInTheDocument();
      } else {
        expect(await screen.findByText("Active temporary ban")).toBeInTheDocument();
        expect(screen.getByText("By Modo — until 03/03/2026 14:05:00")).toBeInTheDocument();
        expect(screen.getByText("Whitelist accepted")).toBeInTheDocument();
        expect(screen.getByText("Event")).toBeInTheDocument();
      }
      expect(screen.getAllByText("15/01/2026 09:30:12", { selector: "time" })).toHaveLength(3);
    },
  );

  it("a permanent ban shows its issuer only; without a project the record's status shows", async () => {
    const user = userEvent.setup();
    serve(() =>
      HttpResponse.json({
        whitelistStatus: "pending",
        activeBan: { reason: null, issuedBy: "Admin" },
      }),
    );
    open();
    await toTab(user, "Sanctions");
    expect(await screen.findByText("Ban permanent actif")).toBeInTheDocument();
    expect(screen.getByText("Par Admin")).toBeInTheDocument();
    expect(figure("Ban actif")).toHaveTextContent("Permanent");
    expect(figure("Whitelist")).toHaveTextContent("En attente");
    expect(screen.getByText("Aucun avertissement enregistré.")).toBeInTheDocument();
    expect(screen.getByText("Aucun événement récent.")).toBeInTheDocument();
  });

  it("shows placeholders during the first read and the empty view when it fails twice", async () => {
    const user = userEvent.setup();
    const reads = serve(() => errorReply(503));
    open();
    await toTab(user, "Sanctions");
    expect(screen.getByRole("tabpanel").querySelector("[aria-busy=true]")?.children).toHaveLength(
      3,
    );
    expect(
      await screen.findByText("Aucune sanction active sur votre compte.", {}, { timeout: 4000 }),
    ).toBeInTheDocument();
    expect(reads.count).toBe(2);
    expect(figure("Whitelist")).toHaveTextContent("Aucune");
    expect(figure("Ban actif")).toHaveTextContent("Aucun");
    expect(figure("Avertissements")).toHaveTextContent("0");
  });

  it("refetches every 10 s while shown, keeps the last record when a refetch fails, and stops when left", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime });
    const reads = serve(
      () => HttpResponse.json(RECORD),
      () => errorReply(500),
    );
    open();
    await toTab(user, "Sanctions");
    expect(await screen.findByText("Ban temporaire actif")).toBeInTheDocument();
    expect(reads.count).toBe(1);
    await act(async () => vi.advanceTimersByTime(10_000));
    await waitFor(() => expect(reads.count).toBe(2));
    await act(async () => vi.advanceTimersByTime(1_000)); // the one retry
    await waitFor(() => expect(reads.count).toBe(3));
    expect(screen.getByText("Ban temporaire actif")).toBeInTheDocument();
    await toTab(user, "Jeu");
    await act(async () => vi.advanceTimersByTime(30_000));
    expect(reads.count).toBe(3);
  });

  it("the refresh button fetches again at once", async () => {
    const user = userEvent.setup();
    const reads = serve(
      () => HttpResponse.json({ whitelistStatus: "none" }),
      () => HttpResponse.json({ ...RECORD, activeBan: null }),
    );
    open();
    await toTab(user, "Sanctions");
    expect(await screen.findByText("Aucune sanction active sur votre compte.")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Actualiser" }));
    expect(await screen.findByText("Whitelist acceptée")).toBeInTheDocument();
    expect(reads.count).toBe(2);
  });
});

describe("connections tab", () => {
  it("shows linked accounts with their names and ids, and missing ones as not linked", async () => {
    const user = userEvent.setup();
    open(
      userRecord({
        ...UNLINKED,
        discordId: "1234567890",
        discordUsername: "aldric",
        steamId: null,
        steamUsername: null,
      }),
    );
    await toTab(user, "Connexions");
    const discord = screen.getByRole("article", { name: "Discord" });
    expect(within(discord).getByText("Lié")).toHaveAttribute("data-variant", "success");
    expect(within(discord).getByText("aldric")).toBeInTheDocument();
    expect(within(discord).getByText("1234567890")).toBeInTheDocument();
    const steam = screen.getByRole("article", { name: "Steam" });
    expect(within(steam).getAllByText("Non lié")).toHaveLength(2);
    expect(within(steam).queryByRole("button")).toBeNull();
  });
});
