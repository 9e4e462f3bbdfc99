import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { API, server } from "@/core/testing/server";
import { useSession } from "@/core/session";
import { http, HttpResponse } from "msw";
import { errorReply, renderScreen, resetInterface, signIn } from "@/core/testing/render";
import { UNLINKED, userRecord } from "@/core/testing/fixtures";
import { AuthScreen } from "./AuthScreen";
import { pendingReadAtStart, readPendingAtStart } from "./pending_verification";

const REGISTERED_AT = Date.UTC(2026, 2, 3, 14, 0, 0);
const MINUTE = 60_000;

function open() {
  return renderScreen({ path: "/auth", routes: [{ path: "/auth", element: <AuthScreen /> }] });
}

const field = (name: RegExp | string) =>
  screen.getByLabelText(name, { selector: "input" }) as HTMLInputElement;
const landed = () => screen.findByTestId("landed");

/** The message line of the toast with this title. */
async function toastMessage(title: string) {
  const heading = await screen.findByText(title, { selector: "[data-testid=toast] p" });
  return heading.nextElementSibling?.textContent ?? "";
}

async function onView(title: string) {
  return screen.findByRole("heading", { name: title });
}

beforeEach(() => resetInterface());
afterEach(() => vi.useRealTimers());

describe("opening the sign-in screens", () => {
  it("shows the sign-in view and forwards a restored session to the hub", async () => {
    signIn(userRecord({ ...UNLINKED, discordId: "d", steamId: "s" }));
    open();
    expect(await landed()).toHaveTextContent("/hub");
  });

  it.each([
    // minutes after registering, what the screen shows, whether the record survives
    [5, "Vérification email", true],
    [11, "Se connecter", false],
  ])("reopened %i minutes after registering shows %s", async (minutes, title, kept) => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(REGISTERED_AT + minutes * MINUTE);
    await window.api.store.set("pendingEmailVerification", {
      email: "neo@tarnwick.fr",
      expiresAt: REGISTERED_AT + 10 * MINUTE,
    });
    open();
    expect(await onView(title)).toBeInTheDocument();
    if (kept) expect(screen.getByText("neo@tarnwick.fr")).toBeInTheDocument();
    await waitFor(() =>
      expect("pendingEmailVerification" in window.__tarnwickStandIn!.settings()).toBe(kept),
    );
  });

  it("after the record expired, a still-valid session goes on to the hub", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(REGISTERED_AT + 11 * MINUTE);
    await window.api.store.set("pendingEmailVerification", {
      email: "neo@tarnwick.fr",
      expiresAt: REGISTERED_AT + 10 * MINUTE,
    });
    signIn(userRecord(UNLINKED));
    open();
    expect(await landed()).toHaveTextContent("/hub");
  });

  it("keeps a user with a pending code on the code entry although a session is active", async () => {
    await window.api.store.set("pendingEmailVerification", {
      email: "neo@tarnwick.fr",
      expiresAt: Date.now() + MINUTE,
    });
    signIn(userRecord(UNLINKED));
    open();
    expect(await onView("Vérification email")).toBeInTheDocument();
    expect(screen.queryByTestId("landed")).toBeNull();
  });

  it.each([
    // what the store holds at start, the view of the screen's first frame, whether it survives
    [{ email: "neo@tarnwick.fr", expiresAt: Date.now() + 5 * MINUTE }, "Vérification email", true],
    [{ expiresAt: Date.now() + MINUTE }, "Se connecter", false],
    [undefined, "Se connecter", false],
  ])("read during start-up, %j draws %s in the first frame", async (stored, title, kept) => {
    if (stored) await window.api.store.set("pendingEmailVerification", stored);
    await readPendingAtStart();
    open();
    // No wait: the view is there as soon as the screen is.
    expect(screen.getByRole("heading", { name: title })).toBeInTheDocument();
    await waitFor(() =>
      expect("pendingEmailVerification" in window.__tarnwickStandIn!.settings()).toBe(kept),
    );
    // Taken by the first screen only: the next one reads the store itself.
    expect(pendingReadAtStart()).toBeNull();
  });

  it("deletes an incomplete record", async () => {
    await window.api.store.set("pendingEmailVerification", { expiresAt: Date.now() + MINUTE });
    open();
    expect(await onView("Se connecter")).toBeInTheDocument();
    await waitFor(() =>
      expect(window.__tarnwickStandIn!.settings()).not.toHaveProperty("pendingEmailVerification"),
    );
  });
});

describe("signing in", () => {
  async function typeCredentials(email: string, password: string) {
    const user = userEvent.setup();
    open();
    await onView("Se connecter");
    await user.type(field("Adresse email"), email);
    if (password) await user.type(field("Mot de passe"), password);
    return user;
  }

  it.each([
    [
      "a list of texts shows only the first",
      () => errorReply(401, ["Compte suspendu.", "Contactez le staff."]),
      "Compte suspendu.",
    ],
    [
      "a single text shows as it stands",
      () => errorReply(401, "Mot de passe incorrect."),
      "Mot de passe incorrect.",
    ],
    [
      "a reply without message shows the default",
      () => errorReply(500),
      "Identifiants incorrects.",
    ],
    ["no reply at all shows the default", () => HttpResponse.error(), "Identifiants incorrects."],
  ])("%s", async (_name, reply, message) => {
    server.use(http.post(`${API}/auth/login`, reply));
    const user = await typeCredentials("a@b.fr", "secret");
    await user.keyboard("{Enter}");
    expect(await toastMessage("Connexion impossible")).toBe(message);
    expect(field("Adresse email")).toHaveValue("a@b.fr");
    expect(field("Mot de passe")).toHaveValue("secret");
  });

  it("does nothing on Enter while the password is empty", async () => {
    let attempts = 0;
    server.use(
      http.post(`${API}/auth/login`, () => {
        attempts += 1;
        return errorReply(401, "Refusé.");
      }),
    );
    const user = await typeCredentials("a@b.fr", "");
    expect(screen.getByRole("button", { name: "Connexion" })).toBeDisabled();
    await user.keyboard("{Enter}");
    // A sign-in that does go out afterwards shows whether the first Enter sent one too.
    await user.type(field("Mot de passe"), "x{Enter}");
    expect(await toastMessage("Connexion impossible")).toBe("Refusé.");
    expect(attempts).toBe(1);
  });

  it("signs in with the remember box, from the box itself with Enter, and moves on to the hub", async () => {
    let body: unknown;
    server.use(
      http.post(`${API}/auth/login`, async ({ request }) => {
        body = await request.json();
        return HttpResponse.json({
          token: "t-9",
          user: userRecord({ ...UNLINKED, discordId: "d", steamId: "s" }),
        });
      }),
    );
    const user = await typeCredentials("a@b.fr", "secret");
    await user.click(screen.getByRole("checkbox", { name: "Se souvenir" }));
    await user.keyboard("{Enter}");
    expect(await landed()).toHaveTextContent("/hub");
    expect(body).toEqual({ email: "a@b.fr", password: "secret" });
    expect(window.__tarnwickStandIn!.settings().authToken).toBe("t-9");
  });

  it("skips the reveal toggle with Tab and reveals the password on click", async () => {
    const user = await typeCredentials("a@b.fr", "secret");
    const toggle = screen.getByRole("button", { name: "VOIR" });
    await user.click(field("Adresse email"));
    await user.tab();
    expect(field("Mot de passe")).toHaveFocus();
    await user.tab();
    expect(toggle).not.toHaveFocus();
    await user.click(toggle);
    expect(field("Mot de passe")).toHaveAttribute("type", "text");
    expect(screen.getByRole("button", { name: "CACHER" })).toBeInTheDocument();
  });
});

describe("registering", () => {
  async function fillRegistration(email = "neo@tarnwick.fr", tick = true) {
    const user = userEvent.setup();
    open();
    await onView("Se connecter");
    await user.click(screen.getByRole("button", { name: /Inscrivez-vous/ }));
    await onView("S’inscrire");
    await user.type(field("Pseudo"), "Neo");
    await user.type(field("Adresse email"), email);
    await user.type(field("Mot de passe"), "motdepasse");
    if (tick) await user.click(screen.getByRole("checkbox"));
    return user;
  }

  it("registers, sends the first code, stores the pending record and shows the code entry", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(REGISTERED_AT);
    const sent: string[] = [];
    server.use(
      http.post(`${API}/auth/register`, () =>
        HttpResponse.json({
          token: "t-new",
          user: userRecord({ ...UNLINKED, email: "neo@tarnwick.fr" }),
        }),
      ),
      http.post(`${API}/auth/send-verification`, ({ request }) => {
        sent.push(request.headers.get("authorization") ?? "");
        return HttpResponse.json({ ok: true });
      }),
    );
    const user = await fillRegistration();
    await user.click(screen.getByRole("button", { name: "S’inscrire" }));
    expect(await onView("Vérification email")).toBeInTheDocument();
    expect(screen.getByText("neo@tarnwick.fr")).toBeInTheDocument();
    expect(sent).toEqual(["Bearer t-new"]);
    expect(window.__tarnwickStandIn!.settings().pendingEmailVerification).toEqual({
      email: "neo@tarnwick.fr",
      expiresAt: REGISTERED_AT + 600_000,
    });
    expect(screen.queryByTestId("landed")).toBeNull();
  });

  it("runs a list of server texts together", async () => {
    server.use(
      http.post(`${API}/auth/register`, () =>
        errorReply(400, ["Pseudo déjà pris.", "Email déjà utilisé."]),
      ),
    );
    const user = await fillRegistration();
    await user.click(screen.getByRole("button", { name: "S’inscrire" }));
    expect(await toastMessage("Inscription impossible")).toBe(
      "Pseudo déjà pris.Email déjà utilisé.",
    );
  });

  it("stays on the registration with its session when the first code cannot be sent", async () => {
    server.use(
      http.post(`${API}/auth/register`, () =>
        HttpResponse.json({ token: "t-new", user: userRecord(UNLINKED) }),
      ),
      http.post(`${API}/auth/send-verification`, () => errorReply(503)),
    );
    const user = await fillRegistration();
    await user.click(screen.getByRole("button", { name: "S’inscrire" }));
    expect(await toastMessage("Inscription impossible")).toBe("Erreur lors de l’inscription.");
    expect(screen.getByRole("heading", { name: "S’inscrire" })).toBeInTheDocument();
    expect(useSession.getState().isAuthenticated).toBe(true);
    expect(window.__tarnwickStandIn!.settings()).not.toHaveProperty("pendingEmailVerification");
  });

  it("a retry after a failed first code sends the code again without registering twice", async () => {
    let registrations = 0;
    let sends = 0;
    server.use(
      http.post(`${API}/auth/register`, () => {
        registrations += 1;
        return registrations === 1
          ? HttpResponse.json({ token: "t-new", user: userRecord(UNLINKED) })
          : errorReply(409, "Email déjà utilisé.");
      }),
      http.post(`${API}/auth/send-verification`, () => {
        sends += 1;
        return sends === 1 ? errorReply(503) : HttpResponse.json({ ok: true });
      }),
    );
    const user = await fillRegistration();
    await user.click(screen.getByRole("button", { name: "S’inscrire" }));
    await toastMessage("Inscription impossible");
    await waitFor(() => expect(screen.getByRole("button", { name: "S’inscrire" })).toBeEnabled());
    await user.click(screen.getByRole("button", { name: "S’inscrire" }));
    expect(await onView("Vérification email")).toBeInTheDocument();
    expect({ registrations, sends }).toEqual({ registrations: 1, sends: 2 });
  });

  it.each(["neo@", "neo tarnwick.fr", "neo@tarnwick..fr"])(
    "sends nothing for the address %j",
    async (email) => {
      const sent: unknown[] = [];
      server.use(
        http.post(`${API}/auth/register`, async ({ request }) => {
          sent.push(((await request.json()) as { email: string }).email);
          return errorReply(409, "Déjà pris.");
        }),
      );
      const user = await fillRegistration(email);
      await user.click(screen.getByRole("button", { name: "S’inscrire" }));
      expect(field("Adresse email")).toHaveFocus();
      await user.clear(field("Adresse email"));
      await user.type(field("Adresse email"), " neo@tarnwick.fr ");
      await user.click(screen.getByRole("button", { name: "S’inscrire" }));
      expect(await toastMessage("Inscription impossible")).toBe("Déjà pris.");
      expect(sent).toEqual(["neo@tarnwick.fr"]); // only the valid address, trimmed as the e-mail input does
    },
  );

  it("keeps the button disabled until the terms are accepted, and opens them in the browser", async () => {
    const user = await fillRegistration("neo@tarnwick.fr", false);
    expect(screen.getByRole("button", { name: "S’inscrire" })).toBeDisabled();
    await user.click(screen.getByRole("link", { name: "CGU" }));
    await user.click(screen.getByRole("link", { name: "politique de confidentialité" }));
    expect(window.__tarnwickStandIn!.openedUrls()).toEqual([
      "http://site.test/cgu",
      "http://site.test/privacy",
    ]);
    expect(screen.getByRole("checkbox")).not.toBeChecked();
  });
});

describe("an invalid e-mail address", () => {
  // Both views that take an address check it themselves: the web view's own bubble speaks its
  // own language, not the player's.
  it.each([
    ["S’inscrire", /Inscrivez-vous/, "/auth/register", "S’inscrire"],
    ["Mot de passe oublié", "Mot de passe oublié ?", "/auth/forgot-password", "Envoyer le code"],
  ])("%s says it in the catalogue's words and sends nothing", async (title, link, path, submit) => {
    const nativeBubble = vi.spyOn(HTMLInputElement.prototype, "reportValidity");
    const sent = vi.fn();
    server.use(http.post(`${API}${path}`, () => (sent(), errorReply(409, "Déjà pris."))));
    const user = userEvent.setup();
    open();
    await onView("Se connecter");
    await user.click(screen.getByRole("button", { name: link }));
    await onView(title);
    if (title === "S’inscrire") {
      await user.type(field("Pseudo"), "Neo");
      await user.type(field("Mot de passe"), "motdepasse");
      await user.click(screen.getByRole("checkbox"));
    }
    await user.type(field("Adresse email"), "neo@");
    await user.click(screen.getByRole("button", { name: submit }));
    expect(await screen.findByRole("alert")).toHaveTextContent("Adresse email invalide.");
    expect(field("Adresse email")).toHaveFocus();
    expect(field("Adresse email")).toHaveAttribute("aria-invalid", "true");
    expect(nativeBubble).not.toHaveBeenCalled();
    expect(sent).not.toHaveBeenCalled();
    // Typing again takes the message away until the next try.
    await user.type(field("Adresse email"), "tarnwick.fr");
    expect(screen.queryByText("Adresse email invalide.")).toBeNull();
    nativeBubble.mockRestore();
  });
});

describe("the e-mail code", () => {
  const seedPending = (expiresAt: number) =>
    window.api.store.set("pendingEmailVerification", { email: "neo@tarnwick.fr", expiresAt });

  it("a rejected code shows the server's text and clears the boxes; an accepted one goes to linking", async () => {
    const expiresAt = Date.now() + 5 * MINUTE;
    await seedPending(expiresAt);
    const codes: unknown[] = [];
    server.use(
      http.post(`${API}/auth/verify-email`, async ({ request }) => {
        const body = (await request.json()) as { otp: string };
        codes.push(body);
        return body.otp === "424242"
          ? HttpResponse.json({ ok: true })
          : errorReply(400, "Code invalide.");
      }),
    );
    const user = userEvent.setup();
    open();
    await onView("Vérification email");
    const submit = screen.getByRole("button", { name: "Vérifier" });
    expect(submit).toBeDisabled();
    await user.click(screen.getAllByRole("textbox")[0]);
    await user.paste("111111");
    await user.click(submit);
    expect(await toastMessage("Code invalide")).toBe("Code invalide.");
    await waitFor(() =>
      expect(
        screen
          .getAllByRole("textbox")
          .map((box) => (box as HTMLInputElement).value)
          .join(""),
      ).toBe(""),
    );
    // The keyboard is back in the first box for the next try, not on the button the empty code disables.
    await waitFor(() => expect(screen.getAllByRole("textbox")[0]).toHaveFocus());
    await user.paste("42-42 42");
    await user.click(screen.getByRole("button", { name: "Vérifier" }));
    expect(await landed()).toHaveTextContent("/linking");
    expect(codes).toEqual([{ otp: "111111" }, { otp: "424242" }]);
    expect(window.__tarnwickStandIn!.settings()).not.toHaveProperty("pendingEmailVerification");
  });

  it.each([
    [
      "succeeds",
      () => HttpResponse.json({ ok: true }),
      "Code renvoyé",
      "Un nouveau code a été envoyé à votre adresse email.",
    ],
    [
      "fails",
      () => errorReply(429, "Trop de demandes."),
      "Erreur",
      "Impossible de renvoyer le code.",
    ],
  ])("resending that %s leaves the stored expiry alone", async (_name, reply, title, text) => {
    const expiresAt = Date.now() + 7 * MINUTE;
    await seedPending(expiresAt);
    server.use(http.post(`${API}/auth/send-verification`, reply));
    const user = userEvent.setup();
    open();
    await onView("Vérification email");
    await user.click(screen.getByRole("button", { name: "Renvoyer le code" }));
    expect(await toastMessage(title)).toBe(text);
    expect(window.__tarnwickStandIn!.settings().pendingEmailVerification).toEqual({
      email: "neo@tarnwick.fr",
      expiresAt,
    });
  });
});

describe("forgotten password", () => {
  async function toCodeEntry(reply: () => Response) {
    server.use(http.post(`${API}/auth/forgot-password`, reply));
    const user = userEvent.setup();
    open();
    await onView("Se connecter");
    await user.click(screen.getByRole("button", { name: "Mot de passe oublié ?" }));
    await onView("Mot de passe oublié");
    await user.type(field("Adresse email"), "neo@tarnwick.fr");
    await user.click(screen.getByRole("button", { name: "Envoyer le code" }));
    await onView("Code de vérification");
    return user;
  }

  it("reaches the code entry even for an address the server rejects, without a toast", async () => {
    await toCodeEntry(() => errorReply(404, "Inconnu."));
    expect(screen.getByText("neo@tarnwick.fr")).toBeInTheDocument();
    expect(screen.queryByText("Inconnu.")).toBeNull();
  });

  it("goes from the code to a new password, which needs 8 matching characters", async () => {
    let reset: unknown;
    server.use(
      http.post(`${API}/auth/verify-reset-otp`, () => HttpResponse.json({ resetToken: "rt-1" })),
      http.post(`${API}/auth/reset-password`, async ({ request }) => {
        reset = await request.json();
        return HttpResponse.json({ ok: true });
      }),
    );
    const user = await toCodeEntry(() => HttpResponse.json({ ok: true }));
    await user.click(screen.getAllByRole("textbox")[0]);
    await user.paste("123456");
    await user.click(screen.getByRole("button", { name: "Valider le code" }));
    await onView("Nouveau mot de passe");

    const confirm = screen.getByRole("button", { name: "Confirmer" });
    await user.type(field("Nouveau mot de passe"), "abcdefg");
    await user.type(field("Confirmer le mot de passe"), "abcdef");
    expect(screen.getByText("Les mots de passe ne correspondent pas.")).toBeInTheDocument();
    await user.type(field("Confirmer le mot de passe"), "g");
    expect(screen.queryByText("Les mots de passe ne correspondent pas.")).toBeNull();
    expect(confirm).toBeDisabled(); // 7 characters, both the same
    await user.type(field("Nouveau mot de passe"), "h");
    expect(confirm).toBeDisabled();
    await user.type(field("Confirmer le mot de passe"), "h");
    expect(confirm).toBeEnabled();
    await user.click(confirm);
    expect(await toastMessage("Mot de passe modifié")).toBe(
      "Vous pouvez maintenant vous connecter.",
    );
    expect(await onView("Se connecter")).toBeInTheDocument();
    expect(reset).toEqual({ resetToken: "rt-1", newPassword: "abcdefgh" });
  });

  it("a rejected reset code shows the default text and clears the boxes", async () => {
    server.use(http.post(`${API}/auth/verify-reset-otp`, () => errorReply(400)));
    const user = await toCodeEntry(() => HttpResponse.json({ ok: true }));
    await user.click(screen.getAllByRole("textbox")[0]);
    await user.paste("654321");
    await user.click(screen.getByRole("button", { name: "Valider le code" }));
    expect(await toastMessage("Code invalide")).toBe("Code invalide ou expiré.");
    await waitFor(() =>
      expect((screen.getAllByRole("textbox")[0] as HTMLInputElement).value).toBe(""),
    );
    expect(screen.getByRole("heading", { name: "Code de vérification" })).toBeInTheDocument();
  });
});
