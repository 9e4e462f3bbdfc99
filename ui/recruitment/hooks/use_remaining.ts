import { useEffect, useState } from "react";
import { usePageVisible } from "@/core/visibility";
import { remainingMs } from "../model/countdown";

/** Time left until `reapplyAt`, recomputed every second while above zero and the window is shown. */
export function useRemaining(reapplyAt: string | null | undefined): number {
  const [remaining, setRemaining] = useState(() => remainingMs(reapplyAt, Date.now()));
  const visible = usePageVisible();
  useEffect(() => {
    setRemaining(remainingMs(reapplyAt, Date.now()));
    if (!visible || remainingMs(reapplyAt, Date.now()) <= 0) return;
    const timer = setInterval(() => {
      const left = remainingMs(reapplyAt, Date.now());
      setRemaining(left);
      if (left <= 0) clearInterval(timer);
    }, 1000);
    return () => clearInterval(timer);
  }, [reapplyAt, visible]);
  return remaining;
}
