export { BACKGROUND_PICTURES, randomBackground, useRandomBackground } from "./pictures";
export { PageBackdrop, BACKDROP_DROP_MS, BACKDROP_FADE_MS } from "./PageBackdrop";
export {
  DEFAULT_BACKDROP,
  PageBackdropConfig,
  useBackdropStore,
  usePageBackdrop,
  type BackdropConfig,
  type BackdropTone,
} from "./store";
