import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { act, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { FAKE_GAME_FOLDER } from "@/core/bridge/browser_transport";
import { initI18n } from "@/core/i18n";
import { renderScreen } from "@/core/testing/render";
import { GameTab } from "./GameTab";

beforeAll(async () => {
  await initI18n("fr");
});
afterEach(() => {
  vi.useRealTimers();
});

const host = () => window.__tarnwickStandIn!;
const folderField = () => screen.getByLabelText("Dossier d'installation") as HTMLInputElement;
const status = () => screen.getByRole("status");

const renderTab = () => renderScreen({ path: "/settings", element: <GameTab /> });

async function seedGamePath(path: string) {
  await window.api.store.set("gamePath", path);
}

describe("game tab", () => {
  it.each([
    ["the game's folder", FAKE_GAME_FOLDER, "Nanos World détecté"],
    ["a folder without the game", "D:\\Vide", "NanosWorld.exe introuvable dans ce dossier"],
  ])("opens on %s and checks it through the host", async (_name, stored, text) => {
    await seedGamePath(stored);
    renderTab();
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(folderField()).toHaveValue(stored);
    expect(host().calls()).toContainEqual({
      cmd: "check_nanos_world",
      args: { folderPath: stored },
    });
    expect(screen.getByTitle(stored)).toHaveTextContent(stored);
  });

  it("opens without a folder: idle, no path line, nothing asked of the game", async () => {
    renderTab();
    await vi.waitFor(() =>
      expect(
        host()
          .calls()
          .some((call) => call.cmd === "store_get"),
      ).toBe(true),
    );
    expect(status()).toHaveTextContent("Non configuré");
    expect(folderField()).toHaveValue("");
    expect(folderField()).toHaveAttribute("placeholder", "Non configuré");
    expect(
      host()
        .calls()
        .filter((call) => call.cmd === "check_nanos_world"),
    ).toEqual([]);
  });

  it("detect stores the folder the host finds and shows it as saved", async () => {
    const user = userEvent.setup();
    renderTab();
    await user.click(screen.getByRole("button", { name: "Détecter" }));
    expect(await screen.findByRole("button", { name: "✓ Sauvegardé" })).toBeInTheDocument();
    expect(folderField()).toHaveValue(FAKE_GAME_FOLDER);
    expect(status()).toHaveTextContent("Nanos World détecté");
    expect(host().settings().gamePath).toBe(FAKE_GAME_FOLDER);
  });

  it("detect without the game keeps the shown and stored folder and says it is missing", async () => {
    const user = userEvent.setup();
    await seedGamePath("D:\\Ancien");
    host().setGameFolder(null);
    renderTab();
    await screen.findByText("NanosWorld.exe introuvable dans ce dossier");
    await user.click(screen.getByRole("button", { name: "Détecter" }));
    await vi.waitFor(() =>
      expect(
        host()
          .calls()
          .some((call) => call.cmd === "find_nanos_world"),
      ).toBe(true),
    );
    expect(status()).toHaveTextContent("NanosWorld.exe introuvable dans ce dossier");
    expect(folderField()).toHaveValue("D:\\Ancien");
    expect(host().settings().gamePath).toBe("D:\\Ancien");
    expect(screen.getByRole("button", { name: "Modifier" })).toBeInTheDocument();
  });

  it("detect without the game and without a folder draws no path line", async () => {
    const user = userEvent.setup();
    host().setGameFolder(null);
    renderTab();
    await user.click(screen.getByRole("button", { name: "Détecter" }));
    expect(
      await screen.findByText("NanosWorld.exe introuvable dans ce dossier"),
    ).toBeInTheDocument();
    expect(screen.queryByTitle(/./)).toBeNull();
  });

  it("change stores the chosen folder at once, shows it saved for 2.5 s, then checks it", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime });
    host().setPickedFolder("E:\\Jeux\\Autre");
    renderTab();
    await user.click(screen.getByRole("button", { name: "Modifier" }));
    expect(await screen.findByRole("button", { name: "✓ Sauvegardé" })).toBeInTheDocument();
    expect(host().settings().gamePath).toBe("E:\\Jeux\\Autre");
    expect(folderField()).toHaveValue("E:\\Jeux\\Autre");
    expect(
      await screen.findByText("NanosWorld.exe introuvable dans ce dossier"),
    ).toBeInTheDocument();
    expect(host().calls()).toContainEqual({
      cmd: "check_nanos_world",
      args: { folderPath: "E:\\Jeux\\Autre" },
    });

    await act(async () => vi.advanceTimersByTime(2400));
    expect(screen.getByRole("button", { name: "✓ Sauvegardé" })).toBeInTheDocument();
    await act(async () => vi.advanceTimersByTime(100));
    expect(screen.getByRole("button", { name: "Modifier" })).toBeInTheDocument();
  });

  it("a cancelled folder picker changes nothing", async () => {
    const user = userEvent.setup();
    await seedGamePath(FAKE_GAME_FOLDER);
    host().setPickedFolder(null);
    const seeded = host().calls().length;
    renderTab();
    await screen.findByText("Nanos World détecté");
    await user.click(screen.getByRole("button", { name: "Modifier" }));
    await vi.waitFor(() =>
      expect(
        host()
          .calls()
          .some((call) => call.cmd === "dialog_select_folder"),
      ).toBe(true),
    );
    expect(folderField()).toHaveValue(FAKE_GAME_FOLDER);
    expect(
      host()
        .calls()
        .slice(seeded)
        .filter((call) => call.cmd === "store_set"),
    ).toEqual([]);
    expect(screen.getByRole("button", { name: "Modifier" })).toBeInTheDocument();
  });

  it.each([
    ["detected", "Détecter", () => {}],
    [
      "chosen in the picker",
      "Modifier",
      () => host().handle("dialog_select_folder", () => "E:\\Jeux\\Nanos"),
    ],
  ])(
    "a folder %s that cannot be written is not shown as set, and the player is told",
    async (_name, button, prepare) => {
      const user = userEvent.setup();
      const errors = vi.spyOn(console, "error").mockImplementation(() => {});
      await seedGamePath("D:\\Ancien");
      renderTab();
      expect(
        await screen.findByText("NanosWorld.exe introuvable dans ce dossier"),
      ).toBeInTheDocument();
      prepare();
      host().handle("store_set", () => {
        throw "disk full";
      });
      await user.click(screen.getByRole("button", { name: button }));
      expect(await screen.findByText("Dossier non enregistré")).toBeInTheDocument();
      expect(
        screen.getByText(
          "Le launcher n'a pas pu l'écrire dans ses paramètres : le dossier précédent reste en place. Réessayez.",
        ),
      ).toBeInTheDocument();
      // The field and its status are those of the folder the settings file still holds.
      await waitFor(() => expect(folderField()).toHaveValue("D:\\Ancien"));
      expect(
        await screen.findByText("NanosWorld.exe introuvable dans ce dossier"),
      ).toBeInTheDocument();
      expect(screen.getByRole("button", { name: "Modifier" })).toBeInTheDocument();
      expect(errors).toHaveBeenCalledWith("Saving the game folder failed:", "disk full");
      errors.mockRestore();
    },
  );
});
