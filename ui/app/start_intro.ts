// The entry's first import. The clip itself was started by the entry page's script as the page was
// parsed; the interface's first render waits a little for its first picture, as that render is one
// long task the picture would otherwise wait behind.
import { introClip, introFirstPicture } from "@/core/frame/intro_clip";
import { reportIntroFrame } from "./first_paint";

/** Longest the interface's first render waits for the clip's first picture. */
const INTRO_HEAD_START_MS = 600;

reportIntroFrame(introClip());
/** Resolves when the clip's first picture is on screen, it cannot be, or after the head start. */
export const introStarted = Promise.race([
  introFirstPicture(),
  new Promise<void>((resolve) => setTimeout(resolve, INTRO_HEAD_START_MS)),
]);
