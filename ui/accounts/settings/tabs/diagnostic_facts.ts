import type { UpdateStatus } from "@/core/bridge";
import { GAME_PATH_KEY } from "./use_game_folder";

const PHASES: Record<UpdateStatus["phase"], string> = {
  idle: "aucune en cours",
  checking: "vérification en cours",
  downloading: "téléchargement en cours",
  ready: "téléchargée, en attente d'installation",
  "install-failed": "l'installation a échoué",
};

const OUTCOMES: Record<NonNullable<UpdateStatus["last"]>["outcome"], string> = {
  "up-to-date": "à jour",
  found: "mise à jour trouvée",
  error: "échec",
};

/** The update cycle as the diagnostic says it; in French, for the support team that reads it. */
export function updateLine(status: UpdateStatus): string {
  const last = status.last
    ? `${OUTCOMES[status.last.outcome]} à ${new Date(status.last.at).toISOString()}` +
      (status.last.error ? ` (${status.last.error})` : "")
    : "aucune depuis le démarrage";
  return `Mise à jour: ${PHASES[status.phase]}; dernière vérification: ${last}`;
}

/** The stored game folder and whether the game is in it. The host redacts the path. */
export async function gameFolderLine(): Promise<string> {
  const folder = await window.api.store.get<string>(GAME_PATH_KEY).catch(() => undefined);
  if (typeof folder !== "string" || folder === "") return "Dossier du jeu: non choisi";
  const present = await window.api.game.checkNanosWorld(folder).catch(() => false);
  return `Dossier du jeu: ${folder} (${present ? "Nanos World trouvé" : "Nanos World introuvable"})`;
}

/** What only the interface knows, one fact a line, for the host's diagnostic text. */
export async function interfaceFacts(): Promise<string> {
  return [updateLine(window.api.updater.status()), await gameFolderLine()].join("\n") + "\n";
}
