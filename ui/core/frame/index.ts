export { AppFrame, INTRO_CUTOFF_MS, type AppFrameProps } from "./AppFrame";
export { IntroVideo, INTRO_FADE_MS, INTRO_TAIL_S } from "./IntroVideo";
export { UpdateOverlay } from "./UpdateOverlay";
export {
  barWidth,
  connectUpdateOverlay,
  initialUpdateOverlay,
  overlayActions,
  overlayPhase,
  useUpdateOverlay,
  type UpdateOverlayState,
} from "./update_overlay";
