import { useEffect } from "react";
import { create } from "zustand";

export type BackdropTone = "none" | "hero" | "soft";

export interface BackdropConfig {
  backgroundColor: string;
  backgroundSrc: string | null;
  tone: BackdropTone;
}

export const DEFAULT_BACKDROP: BackdropConfig = {
  backgroundColor: "#050505",
  backgroundSrc: null,
  tone: "none",
};

interface BackdropState {
  config: BackdropConfig;
  /** Bumped on every declaration so a page that goes only resets what it set itself. */
  owner: number;
}

export const useBackdropStore = create<BackdropState>()(() => ({
  config: DEFAULT_BACKDROP,
  owner: 0,
}));

let owners = 0;

/**
 * A page declares its backdrop while it is shown; fields left out take the defaults, and the default
 * backdrop returns when the page goes.
 */
export function usePageBackdrop(config: Partial<BackdropConfig>): void {
  const { backgroundColor, backgroundSrc, tone } = config;
  useEffect(() => {
    owners += 1;
    const owner = owners;
    useBackdropStore.setState({
      owner,
      config: {
        backgroundColor: backgroundColor ?? DEFAULT_BACKDROP.backgroundColor,
        backgroundSrc: backgroundSrc ?? null,
        tone: tone ?? DEFAULT_BACKDROP.tone,
      },
    });
    return () => {
      // The next page may already have declared its own; only undo our own declaration.
      if (useBackdropStore.getState().owner === owner)
        useBackdropStore.setState({ config: DEFAULT_BACKDROP, owner: 0 });
    };
  }, [backgroundColor, backgroundSrc, tone]);
}

/** Component form of `usePageBackdrop`, for pages that prefer to declare it in their markup. */
export function PageBackdropConfig(props: Partial<BackdropConfig>) {
  usePageBackdrop(props);
  return null;
}
