import { act, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import type { ReactElement } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { api, setAuthToken } from "@/core/api/client";
import type { Ticket } from "@/core/api/records";
import { resetSession, useSession } from "@/core/session";
import { renderScreen } from "@/core/testing/render";
import { API, server } from "@/core/testing/server";
import { commentForm } from "../api/post_comment";
import { ticketForm } from "../api/create_ticket";
import { CreateView } from "./CreateView";
import { DetailView } from "./DetailView";

// jsdom's File bytes cannot travel through this fetch: a reply with files is accepted here instead.
const replySender = { accept: false };
const post = api.post;
beforeEach(() => {
  vi.spyOn(api, "post").mockImplementation((path, body, options) =>
    replySender.accept && path.endsWith("/comment")
      ? Promise.resolve({ status: 201, data: null as never })
      : post(path, body, options),
  );
});

const renderWithProviders = (node: ReactElement) =>
  renderScreen({ path: "/tickets", element: node });

function signIn(token: string | null) {
  setAuthToken(token);
  useSession.setState({
    user: { id: "me", username: "Aldric", role: "PLAYER" } as never,
    token,
    isAuthenticated: true,
    isInitialized: true,
  });
}

const baseTicket: Ticket = {
  id: "65f1c2ab9d3e4f",
  type: "BUG",
  status: "OPEN",
  title: "Crash au lancement",
  description: "Le jeu se ferme.",
  files: ["/uploads/tickets/65f1/shot.png"],
  comments: [],
  createdAt: "2026-03-04T10:00:00Z",
} as Ticket;

// jsdom has no object URLs: count what is made and what is released.
const made: string[] = [];
const released: string[] = [];
beforeEach(() => {
  made.length = 0;
  released.length = 0;
  let next = 0;
  URL.createObjectURL = vi.fn(() => {
    const url = `blob:test/${next++}`;
    made.push(url);
    return url;
  });
  URL.revokeObjectURL = vi.fn((url: string) => void released.push(url));
  window.HTMLElement.prototype.scrollIntoView = vi.fn();
});
afterEach(() => {
  resetSession();
  replySender.accept = false;
  vi.restoreAllMocks();
});

function serveTicket(ticket: () => Ticket) {
  server.use(
    http.get(`${API}/tickets/${baseTicket.id}`, () => HttpResponse.json(ticket())),
    http.get(
      `${API}/tickets/files/:name`,
      () => new HttpResponse(new Uint8Array([137, 80, 78, 71]).buffer),
    ),
  );
}

describe("request bodies", () => {
  const png = new File(["x"], "a.png", { type: "image/png" });
  const mp4 = new File(["y"], "b.mp4", { type: "video/mp4" });

  it("a new ticket sends type, description, title, then every file under the same name", () => {
    const form = ticketForm({
      type: "BUG",
      title: "T",
      description: "Ten chars!",
      files: [png, mp4],
    });
    expect([...form.keys()]).toEqual(["type", "description", "title", "files", "files"]);
    expect((form.getAll("files") as File[]).map((f) => f.name)).toEqual(["a.png", "b.mp4"]);
  });

  it("an empty title sends no title part", () => {
    expect([...ticketForm({ type: "BUG", title: "", description: "d", files: [] }).keys()]).toEqual(
      ["type", "description"],
    );
  });

  it("a reply sends its content, internal false, then the files", () => {
    const form = commentForm("Bonjour", [png]);
    expect(
      [...form.entries()].map(([key, value]) => [key, typeof value === "string" ? value : "file"]),
    ).toEqual([
      ["content", "Bonjour"],
      ["internal", "false"],
      ["files", "file"],
    ]);
  });
});

describe("creation form", () => {
  it("enables sending at ten characters as typed and shows the server's refusal", async () => {
    const user = userEvent.setup();
    server.use(
      http.post(`${API}/tickets`, () =>
        HttpResponse.json({ message: "Trop de tickets ouverts" }, { status: 429 }),
      ),
    );
    renderWithProviders(<CreateView projectId="p1" onBack={() => {}} onCreated={() => {}} />);
    await user.selectOptions(screen.getByRole("combobox"), "BUG");
    const message = screen.getByPlaceholderText("Décrivez votre problème en détail…");
    const send = () => screen.getByRole("button", { name: /Envoyer le ticket/ });
    await user.type(message, "123456789");
    expect(send()).toBeDisabled();
    await user.clear(message);
    await user.type(message, "          ");
    expect(send()).toBeEnabled();
    await user.click(send());
    expect(await screen.findByRole("alert")).toHaveTextContent("Trop de tickets ouverts");
    expect(message).toHaveValue("          ");
  });

  it("rejects a PDF by name and keeps the image of the same batch", async () => {
    const user = userEvent.setup({ applyAccept: false });
    renderWithProviders(<CreateView projectId="p1" onBack={() => {}} onCreated={() => {}} />);
    await user.upload(screen.getByTestId("ticket-file-input"), [
      new File(["%PDF"], "facture.pdf", { type: "application/pdf" }),
      new File(["png"], "capture.png", { type: "image/png" }),
    ]);
    expect(screen.getByRole("alert")).toHaveTextContent("Type non supporté : facture.pdf");
    expect(screen.getByText("capture.png")).toBeInTheDocument();
    expect(screen.getByText("1/5 · images 10 Mo, vidéos 100 Mo")).toBeInTheDocument();
  });
});

describe("ticket detail", () => {
  it("releases every attachment's object URL when the view goes", async () => {
    signIn(null);
    serveTicket(() => baseTicket);
    const view = renderWithProviders(
      <DetailView projectId="p1" id={baseTicket.id} onBack={() => {}} />,
    );
    await waitFor(() => expect(made).toHaveLength(1));
    await screen.findByRole("button", { name: "Pièce jointe 1" });
    view.unmount();
    expect(released).toEqual(made);
  });

  it("shows the reply at once, and puts text back when sending fails", async () => {
    const user = userEvent.setup();
    signIn(null);
    serveTicket(() => baseTicket);
    let fail: () => void = () => {};
    const answered = new Promise<void>((resolve) => (fail = resolve));
    server.use(
      http.post(`${API}/tickets/${baseTicket.id}/comment`, async () => {
        await answered;
        return HttpResponse.json({ message: "indisponible" }, { status: 500 });
      }),
    );
    renderWithProviders(<DetailView projectId="p1" id={baseTicket.id} onBack={() => {}} />);
    const box = await screen.findByPlaceholderText(/Votre message/);
    await user.type(box, "  Toujours bloqué  ");
    await user.keyboard("{Enter}");
    expect(await screen.findByText("Toujours bloqué", { selector: "p" })).toBeInTheDocument();
    expect(box).toHaveValue("");
    // Nothing can be typed while the reply is out, so the restore below overwrites nothing.
    expect(box).toBeDisabled();
    // The re-read after the failure is held: taking the reply out is the failure's own doing.
    let release: () => void = () => {};
    const reread = new Promise<void>((resolve) => (release = resolve));
    server.use(
      http.get(`${API}/tickets/${baseTicket.id}`, async () => {
        await reread;
        return HttpResponse.json(baseTicket);
      }),
    );
    fail();
    await waitFor(() => expect(box).toHaveValue("Toujours bloqué"));
    expect(box).toBeEnabled();
    expect(box).toHaveFocus();
    expect(screen.queryByText("Toujours bloqué", { selector: "p" })).not.toBeInTheDocument();
    release();
  });

  it("keeps the reply's local previews while the unconfirmed reply is shown, though the re-read failed", async () => {
    const user = userEvent.setup();
    signIn(null);
    let reads = 0;
    server.use(
      http.get(`${API}/tickets/${baseTicket.id}`, () =>
        ++reads === 1
          ? HttpResponse.json({ ...baseTicket, files: [] })
          : HttpResponse.json({}, { status: 503 }),
      ),
    );
    replySender.accept = true;
    const view = renderWithProviders(
      <DetailView projectId="p1" id={baseTicket.id} onBack={() => {}} />,
    );
    await screen.findByPlaceholderText(/Votre message/);
    await user.upload(
      screen.getByTestId("reply-file-input"),
      new File([new Uint8Array([1])], "capture.png", { type: "image/png" }),
    );
    await user.click(screen.getByRole("button", { name: "Envoyer le message" }));
    const [preview] = made;
    // The failed re-read is retried once; the send is over once both attempts have answered.
    await waitFor(() => expect(reads).toBe(3), { timeout: 4000 });
    await waitFor(() => expect(view.queryClient.isFetching()).toBe(0));
    expect(screen.getAllByRole("article")).toHaveLength(2);
    // The unconfirmed reply shows the picture itself.
    expect(document.querySelector(`img[src="${preview}#capture.png"]`)).not.toBeNull();
    expect(released).not.toContain(preview);
    view.unmount();
    expect(released).toContain(preview);
  });

  it("the send button sends the reply's text without its outer blanks", async () => {
    const user = userEvent.setup();
    signIn(null);
    serveTicket(() => baseTicket);
    const sent: [string, FormDataEntryValue][][] = [];
    server.use(
      http.post(`${API}/tickets/${baseTicket.id}/comment`, async ({ request }) => {
        sent.push([...(await request.formData()).entries()]);
        return HttpResponse.json({});
      }),
    );
    renderWithProviders(<DetailView projectId="p1" id={baseTicket.id} onBack={() => {}} />);
    await user.type(await screen.findByPlaceholderText(/Votre message/), "  Toujours bloqué\n ");
    await user.click(screen.getByRole("button", { name: "Envoyer le message" }));
    await waitFor(() => expect(sent).toHaveLength(1));
    expect(sent[0]).toEqual([
      ["content", "Toujours bloqué"],
      ["internal", "false"],
    ]);
  });

  it("reply files are checked like a new ticket's, with the same texts, before anything is sent", async () => {
    const user = userEvent.setup({ applyAccept: false });
    signIn(null);
    serveTicket(() => baseTicket);
    renderWithProviders(<DetailView projectId="p1" id={baseTicket.id} onBack={() => {}} />);
    await screen.findByPlaceholderText(/Votre message/);
    const big = new File(["x"], "enorme.png", { type: "image/png" });
    Object.defineProperty(big, "size", { value: 12 * 1024 * 1024 });
    const film = new File(["x"], "film.mp4", { type: "video/mp4" });
    Object.defineProperty(film, "size", { value: 12 * 1024 * 1024 });
    await user.upload(screen.getByTestId("reply-file-input"), [big, film]);
    expect(screen.getByRole("alert")).toHaveTextContent(
      "Fichier trop lourd (max 10 Mo) : enorme.png",
    );
    expect(screen.getByRole("button", { name: /film\.mp4/ })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: /enorme\.png/ })).not.toBeInTheDocument();

    await user.upload(screen.getByTestId("reply-file-input"), [
      new File(["%PDF"], "facture.pdf", { type: "application/pdf" }),
    ]);
    expect(screen.getByRole("alert")).toHaveTextContent("Type non supporté : facture.pdf");
    expect(screen.getByRole("button", { name: "Envoyer le message" })).toBeDisabled();
  });

  it.each([
    [
      "the server's reason",
      () => HttpResponse.json({ message: "Requête trop volumineuse." }, { status: 413 }),
      "Requête trop volumineuse.",
    ],
    ["its own text without one", () => HttpResponse.error(), "Le message n’a pas pu être envoyé."],
  ])("a refused reply gives %s and keeps the text", async (_label, reply, shown) => {
    const user = userEvent.setup();
    signIn(null);
    serveTicket(() => baseTicket);
    server.use(http.post(`${API}/tickets/${baseTicket.id}/comment`, reply));
    renderWithProviders(<DetailView projectId="p1" id={baseTicket.id} onBack={() => {}} />);
    const box = await screen.findByPlaceholderText(/Votre message/);
    await user.type(box, "Voici la vidéo");
    await user.keyboard("{Enter}");
    expect(await screen.findByRole("alert")).toHaveTextContent(shown);
    // The reason is read with the field it concerns.
    expect(box).toHaveAccessibleDescription(shown);
    expect(box).toBeInvalid();
    expect(box).toHaveValue("Voici la vidéo");
    // The next try starts without the old reason.
    server.use(http.post(`${API}/tickets/${baseTicket.id}/comment`, () => HttpResponse.json({})));
    await user.keyboard("{Enter}");
    await waitFor(() => expect(screen.queryByRole("alert")).not.toBeInTheDocument());
  });

  it("Enter in an empty composer sends nothing; Shift+Enter breaks the line", async () => {
    const user = userEvent.setup();
    signIn(null);
    serveTicket(() => baseTicket);
    const posted = vi.fn();
    server.use(
      http.post(`${API}/tickets/${baseTicket.id}/comment`, () => (posted(), HttpResponse.json({}))),
    );
    renderWithProviders(<DetailView projectId="p1" id={baseTicket.id} onBack={() => {}} />);
    const box = await screen.findByPlaceholderText(/Votre message/);
    await user.type(box, "{Enter}");
    expect(box).toHaveValue("");
    await user.type(box, "a{Shift>}{Enter}{/Shift}b");
    expect(box).toHaveValue("a\nb");
    expect(posted).not.toHaveBeenCalled();
  });

  it("a staff reply and a refusal arrive over the stream; the composer goes", async () => {
    signIn("token-1");
    // Only the first read answers: what the events bring can only come from merging them.
    let reads = 0;
    server.use(
      http.get(`${API}/tickets/${baseTicket.id}`, () =>
        ++reads === 1 ? HttpResponse.json(baseTicket) : new Promise<never>(() => {}),
      ),
      http.get(
        `${API}/tickets/files/:name`,
        () => new HttpResponse(new Uint8Array([137, 80, 78, 71]).buffer),
      ),
    );
    const encoder = new TextEncoder();
    let push: (text: string) => void = () => {};
    server.use(
      http.get(`${API}/tickets/${baseTicket.id}/events`, ({ request }) => {
        expect(request.headers.get("authorization")).toBe("Bearer token-1");
        const stream = new ReadableStream<Uint8Array>({
          start(controller) {
            push = (text) => controller.enqueue(encoder.encode(text));
          },
        });
        return new HttpResponse(stream, { headers: { "Content-Type": "text/event-stream" } });
      }),
    );
    renderWithProviders(<DetailView projectId="p1" id={baseTicket.id} onBack={() => {}} />);
    await screen.findByPlaceholderText(/Votre message/);
    const reply = {
      id: "c1",
      ticketId: baseTicket.id,
      authorId: "staff",
      author: { id: "staff", username: "Lyra", role: "MODERATOR" },
      content: "On regarde.",
      files: [],
      internal: false,
      createdAt: "2026-03-04T11:00:00Z",
    };
    await act(async () => push(`event: comment\ndata: ${JSON.stringify(reply)}\n\n`));
    expect(await screen.findByText("On regarde.")).toBeInTheDocument();
    expect(screen.getByText("[MODERATOR] Lyra")).toBeInTheDocument();
    await act(async () => push(`event: status\ndata: {"status":"REFUSED"}\n\n`));
    expect(
      await screen.findByText("Ce ticket est refusé — aucun nouveau message possible"),
    ).toBeInTheDocument();
    expect(screen.queryByPlaceholderText(/Votre message/)).not.toBeInTheDocument();
    expect(within(screen.getAllByRole("banner")[0]).getByText("Refusé")).toBeInTheDocument();
  });
});
