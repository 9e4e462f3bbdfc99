// The entry's first import: the intro's clip starts before the rest of the interface is evaluated.
import { introClip, startIntroClip } from "@/core/frame/intro_clip";
import { reportIntroFrame } from "./first_paint";

/** Longest the interface's first render waits for the clip's first picture. */
const INTRO_HEAD_START_MS = 600;

reportIntroFrame(introClip());
/** Resolves when the clip's first picture is on screen, it cannot be, or after the head start. */
export const introStarted = Promise.race([
  startIntroClip(),
  new Promise<void>((resolve) => setTimeout(resolve, INTRO_HEAD_START_MS)),
]);
