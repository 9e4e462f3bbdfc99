export { usePlayStore } from "./store/play_store";
export type { PlayState } from "./store/create_play_store";
export { playKeys } from "./api/keys";
export { LightMarkup } from "./markup/LightMarkup";
