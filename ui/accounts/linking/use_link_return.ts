import { useEffect, useRef, useState } from "react";
import { useSession } from "@/core/session";
import { isLinkReturn } from "./link_state";

/**
 * Watches the deep links for the return from a Discord or Steam sign-in, for as long as the
 * screen is shown, and re-reads the User record for each. True while such a re-read runs.
 */
export function useLinkReturn(): boolean {
  const [running, setRunning] = useState(0);
  const alive = useRef(true);

  useEffect(() => {
    alive.current = true;
    const stop = window.api.onDeepLink((url) => {
      if (!isLinkReturn(url)) return;
      setRunning((count) => count + 1);
      void useSession
        .getState()
        .refreshUser()
        .finally(() => {
          if (alive.current) setRunning((count) => count - 1);
        });
    });
    return () => {
      alive.current = false;
      stop();
    };
  }, []);

  return running > 0;
}
