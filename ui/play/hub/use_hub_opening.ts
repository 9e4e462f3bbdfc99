import { useCallback, useEffect, useState } from "react";

export interface HubOpening {
  /** False until the three reads below have answered. */
  ready: boolean;
  gamePath: string | null;
  /** The settings store did not answer the game folder read: its absence is not known. */
  gamePathUnreadable: boolean;
  rulesRead: boolean;
  launcherVersion: string | null;
  /** Sets the rules acknowledgement here and in the settings store. */
  acknowledgeRules(): void;
}

/**
 * Values the hub reads once when it opens: a folder chosen on the settings page is seen the next
 * time the hub opens, not while it stays open.
 */
export function useHubOpening(): HubOpening {
  const [state, setState] = useState({
    ready: false,
    gamePath: null as string | null,
    gamePathUnreadable: false,
    rulesRead: false,
    launcherVersion: null as string | null,
  });

  useEffect(() => {
    let alive = true;
    const api = window.api;
    void Promise.all([
      api.store.get("gamePath").then(
        (value) => ({ value }),
        (error: unknown) => {
          console.error("Reading the game folder failed:", error);
          return null;
        },
      ),
      api.store.get("rulesRead").catch(() => undefined),
      api.app.getVersion().catch(() => undefined),
    ]).then(([gamePath, rulesRead, version]) => {
      if (!alive) return;
      setState({
        ready: true,
        gamePath:
          typeof gamePath?.value === "string" && gamePath.value !== "" ? gamePath.value : null,
        gamePathUnreadable: gamePath === null,
        rulesRead: rulesRead !== undefined && rulesRead !== null && rulesRead !== false,
        launcherVersion: typeof version === "string" && version !== "" ? version : null,
      });
    });
    return () => {
      alive = false;
    };
  }, []);

  const acknowledgeRules = useCallback(() => {
    setState((current) => ({ ...current, rulesRead: true }));
    window.api.store
      .set("rulesRead", true)
      .catch((error: unknown) =>
        console.error("Could not store the rules acknowledgement:", error),
      );
  }, []);

  return { ...state, acknowledgeRules };
}
