import { useEffect, useRef, useState } from "react";
import { usePlayStore } from "../store/play_store";

/**
 * A Play press and its wait: busy from the press until the launch step has its answer (a queue
 * place, a started game or a failure), so a slow API never looks like a press that went nowhere.
 */
export function useLaunchPress() {
  const [busy, setBusy] = useState(false);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const press = (gameServerId: string | null | undefined) => {
    if (busy) return;
    setBusy(true);
    void usePlayStore
      .getState()
      .launchGame(gameServerId)
      .finally(() => {
        if (mounted.current) setBusy(false);
      });
  };
  return { busy, press };
}
