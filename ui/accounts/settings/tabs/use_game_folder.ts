import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "@/core/toasts";

export type GameStatus = "idle" | "searching" | "found" | "missing";

export const GAME_PATH_KEY = "gamePath";
export const SAVED_LABEL_MS = 2500;

/**
 * The game tab's folder, its status and the short-lived "saved" mark. Every answer of the host is
 * tagged with the request that asked for it, so a slow check never overwrites a newer outcome and
 * nothing is set once the tab has gone.
 */
export function useGameFolder() {
  const { t } = useTranslation("settings");
  const [path, setPath] = useState("");
  // What the settings file holds: the folder shown goes back to it when a new one cannot be written.
  const storedPath = useRef("");
  const [status, setStatus] = useState<GameStatus>("idle");
  const [saved, setSaved] = useState(false);
  const generation = useRef(0);
  const alive = useRef(true);
  const savedTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const begin = () => ++generation.current;
  const current = (ticket: number) => alive.current && ticket === generation.current;

  const check = useCallback(async (folder: string) => {
    const ticket = begin();
    if (!folder) {
      setStatus("idle");
      return;
    }
    setStatus("searching");
    // A check the host cannot answer counts as "not there", as the play views treat it.
    const present = await window.api.game.checkNanosWorld(folder).catch(() => false);
    if (current(ticket)) setStatus(present ? "found" : "missing");
  }, []);

  const showSaved = useCallback(() => {
    if (savedTimer.current) clearTimeout(savedTimer.current);
    setSaved(true);
    savedTimer.current = setTimeout(() => {
      savedTimer.current = null;
      if (alive.current) setSaved(false);
    }, SAVED_LABEL_MS);
  }, []);

  /**
   * Stores the folder; the saved mark shows only once the settings file really holds it. A folder
   * that could not be written is not shown as set: the stored one comes back and the player is told.
   */
  const store = useCallback(
    async (folder: string): Promise<boolean> => {
      try {
        await window.api.store.set(GAME_PATH_KEY, folder);
        storedPath.current = folder;
        if (alive.current) showSaved();
        return true;
      } catch (error) {
        console.error("Saving the game folder failed:", error);
        toast.error(t("game.saveFailedTitle"), t("game.saveFailedBody"));
        if (alive.current) {
          setPath(storedPath.current);
          void check(storedPath.current);
        }
        return false;
      }
    },
    [check, showSaved, t],
  );

  useEffect(() => {
    alive.current = true;
    const ticket = begin();
    window.api.store
      .get<unknown>(GAME_PATH_KEY)
      .then((stored) => {
        if (!current(ticket) || typeof stored !== "string" || stored === "") return;
        storedPath.current = stored;
        setPath(stored);
        void check(stored);
      })
      .catch((error) => console.error("Reading the game folder failed:", error));
    return () => {
      alive.current = false;
      if (savedTimer.current) clearTimeout(savedTimer.current);
    };
  }, [check]);

  const detect = useCallback(async () => {
    const ticket = begin();
    setStatus("searching");
    const found = await window.api.game.findNanosWorld().catch(() => null);
    if (!current(ticket)) return;
    if (typeof found === "string" && found !== "") {
      setPath(found);
      setStatus("found");
      await store(found);
    } else {
      setStatus("missing");
    }
  }, [store]);

  const change = useCallback(async () => {
    let chosen: string | null;
    try {
      chosen = await window.api.dialog.selectFolder();
    } catch (error) {
      console.error("The folder picker could not be shown:", error);
      return;
    }
    if (!alive.current || !chosen) return;
    const ticket = begin();
    setPath(chosen);
    const stored = await store(chosen);
    // Another detect or change started meanwhile owns the status now.
    if (stored && current(ticket)) await check(chosen);
  }, [check, store]);

  return { path, status, saved, detect, change };
}
