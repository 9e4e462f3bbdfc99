// What the entry does before the interface's modules are fetched: it stays small, and imports
// nothing the interface's modules bring, so it is compiled and run at once.
import { introClip, introFirstPicture } from "@/core/frame/intro_clip";
import { reportIntroFrame } from "./intro_frame";

/** Longest the interface's modules wait for the clip's first picture. */
export const INTRO_HEAD_START_MS = 600;

/**
 * Starts the report of the clip's first frame, then resolves when that first picture is on screen,
 * when it cannot be, or after the head start, whichever comes first.
 */
export function introHeadStart(doc: Document = document): Promise<void> {
  reportIntroFrame(introClip(doc));
  return Promise.race([
    introFirstPicture(doc),
    new Promise<void>((resolve) => setTimeout(resolve, INTRO_HEAD_START_MS)),
  ]);
}
