import { describe, expect, it } from "vitest";
import { updateLine } from "./diagnostic_facts";

describe("the diagnostic's update line", () => {
  it.each([
    {
      status: { phase: "idle", last: null },
      line: "Mise à jour: aucune en cours; dernière vérification: aucune depuis le démarrage",
    },
    {
      status: { phase: "idle", last: { outcome: "error", at: 0, error: "délai dépassé" } },
      line: "Mise à jour: aucune en cours; dernière vérification: échec à 1970-01-01T00:00:00.000Z (délai dépassé)",
    },
    {
      status: { phase: "ready", last: { outcome: "found", at: 0, error: null } },
      line: "Mise à jour: téléchargée, en attente d'installation; dernière vérification: mise à jour trouvée à 1970-01-01T00:00:00.000Z",
    },
  ] as const)("$line", ({ status, line }) => {
    expect(updateLine(status)).toBe(line);
  });
});
