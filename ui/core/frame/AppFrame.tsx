import { useEffect, useLayoutEffect, useState, type ReactNode } from "react";
import { ToastStack } from "../toasts";
import { Decoration } from "./Decoration";
import { installFocusOnActivation } from "./focus_on_activation";
import { loadMotionPreference, motionReduced, useReducedMotion } from "../motion";
import { IntroVideo } from "./IntroVideo";
import { introLayer, releaseIntro } from "./intro_clip";
import { TitleBar } from "./TitleBar";
import { UpdateOverlay } from "./UpdateOverlay";
import { connectUpdateOverlay, overlayPhase, useUpdateOverlay } from "./update_overlay";
import styles from "./AppFrame.module.css";

/** Whatever its state, the intro goes this long after the frame was first shown. */
export const INTRO_CUTOFF_MS = 12000;

export interface AppFrameProps {
  children?: ReactNode;
  /** Leave the start-up clip out (journeys that are not about it). */
  skipIntro?: boolean;
}

/**
 * The outermost view, fixed at 1280 × 720. Layers, bottom to top: decoration, the route, the
 * version label, the title bar, the toasts, the Update overlay and the start-up clip.
 */
export function AppFrame({ children, skipIntro = false }: AppFrameProps) {
  const [introShown, setIntroShown] = useState(!skipIntro && !motionReduced());
  const reducedMotion = useReducedMotion();
  const currentVersion = useUpdateOverlay((state) => state.currentVersion);
  const blocked = useUpdateOverlay((state) => overlayPhase(state) !== "hidden");

  useEffect(() => installFocusOnActivation(), []);
  // The clip is all motion: with less motion asked for, the launcher starts on its first screen.
  useEffect(() => {
    if (reducedMotion) setIntroShown(false);
  }, [reducedMotion]);
  // The entry page's layer plays from the start: a frame that does not show the clip, or stops
  // showing it, lets it go at once instead of leaving black over the screen.
  useLayoutEffect(() => {
    if (introShown) return;
    const layer = introLayer();
    if (layer && !("adopted" in layer.dataset)) releaseIntro(layer);
  }, [introShown]);

  useEffect(() => {
    let live = true;
    window.api.app.getVersion().then(
      (version) => {
        if (live && typeof version === "string")
          useUpdateOverlay.setState({ currentVersion: version });
      },
      // No version: the label stays empty and the overlay leaves its version line out.
      () => {},
    );
    connectUpdateOverlay(window.api);
    void loadMotionPreference(window.api);
    const cutoff = setTimeout(() => setIntroShown(false), INTRO_CUTOFF_MS);
    return () => {
      live = false;
      clearTimeout(cutoff);
    };
  }, []);

  return (
    <div className={styles.frame} data-testid="app-frame">
      <Decoration />
      <div className={styles.content} inert={blocked || undefined}>
        {children}
      </div>
      <div className={styles.version} data-testid="version-label">
        {currentVersion ? `v${currentVersion}` : ""}
      </div>
      <div className={styles.chrome} inert={blocked || undefined}>
        <TitleBar />
        <ToastStack />
      </div>
      <UpdateOverlay />
      {introShown && <IntroVideo onDone={() => setIntroShown(false)} />}
    </div>
  );
}
