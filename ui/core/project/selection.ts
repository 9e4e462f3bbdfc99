import { create } from "zustand";
import { setLauncherActive } from "./launcher_active";

export interface ProjectSelection {
  /** The project the player chose, or the server's remembered one; null before the first list. */
  selectedProjectId: string | null;
  /** The player's choice; the server remembers it for the next start. */
  select(projectId: string): void;
  /** The choice the published list brings (the server's remembered project); the server is not told. */
  hydrate(projectId: string): void;
}

export const useProjectSelection = create<ProjectSelection>()((set, get) => ({
  selectedProjectId: null,
  select(projectId) {
    set({ selectedProjectId: projectId });
    // A lost PATCH is repaired by the published list: the server's choice returns on the next fetch.
    setLauncherActive(projectId).catch(() => {});
  },
  hydrate(projectId) {
    if (get().selectedProjectId !== projectId) set({ selectedProjectId: projectId });
  },
}));
