import { create } from "zustand";
import { onAccountChange } from "../session";
import { setLauncherActive } from "./launcher_active";

export interface ProjectSelection {
  /** The project the player chose, or the server's remembered one; null before the first list. */
  selectedProjectId: string | null;
  /** The player's choice; the server remembers it for the next start. */
  select(projectId: string): void;
  /**
   * The choice the published list brings (the server's remembered project); the server is not
   * told. `since` is the `choiceMark()` taken when that list was asked for: a list asked before
   * the player's latest choice reached the server cannot know of it, and changes nothing.
   */
  hydrate(projectId: string, since?: number): void;
}

// Moves whenever the player chooses and whenever the server has answered that choice; while a
// choice is on its way the server's remembered project is not yet the player's.
let mark = 0;
let choicesOnTheirWay = 0;

/** Where the player's choices stand; see `hydrate`. */
export function choiceMark(): number {
  return mark;
}

export const useProjectSelection = create<ProjectSelection>()((set, get) => ({
  selectedProjectId: null,
  select(projectId) {
    mark += 1;
    choicesOnTheirWay += 1;
    set({ selectedProjectId: projectId });
    // A lost PATCH is repaired by the published list: the server's choice returns on the next fetch.
    void setLauncherActive(projectId)
      .catch(() => {})
      .finally(() => {
        mark += 1;
        choicesOnTheirWay -= 1;
      });
  },
  hydrate(projectId, since) {
    if (since !== undefined && (since !== mark || choicesOnTheirWay > 0)) return;
    if (get().selectedProjectId !== projectId) set({ selectedProjectId: projectId });
  },
}));

// The choice is the account's own (the server remembers it per account): the next account starts
// from its own remembered project.
onAccountChange(() => useProjectSelection.setState({ selectedProjectId: null }));
