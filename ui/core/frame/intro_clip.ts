/**
 * The entry page's markup holds the intro's layer and its <video>, so both paint with the first
 * frame, and its script (public/intro_start.js) starts the clip while the page is still parsed.
 */
export const INTRO_LAYER_ID = "intro";
export const INTRO_CLIP_ID = "intro-clip";
/** Set on the layer when the clip cannot be played (no file, no decoder, autoplay refused). */
const FAILED = "failed";
/** Set on the layer when the clip was not started, as the system asks for less motion. */
const SKIPPED = "skipped";

export const introLayer = (doc: Document = document) => doc.getElementById(INTRO_LAYER_ID);
export const introClip = (doc: Document = document) =>
  doc.getElementById(INTRO_CLIP_ID) as HTMLVideoElement | null;
export const introFailed = (layer: HTMLElement) =>
  FAILED in layer.dataset ||
  SKIPPED in layer.dataset ||
  Boolean(layer.querySelector("video")?.error);

/**
 * Resolves once the frame holding the clip's first picture has been drawn, or at once when there
 * is no clip to wait for (no layer, not started, failed): the interface's modules wait for that,
 * as their compilation and first render would otherwise hold the clip's first picture back.
 */
export function introFirstPicture(doc: Document = document): Promise<void> {
  const layer = introLayer(doc);
  const video = introClip(doc);
  if (!layer || !video || introFailed(layer)) return Promise.resolve();
  // The second frame callback runs once the frame holding the picture has been drawn.
  const drawn = () =>
    new Promise<void>((resolve) =>
      requestAnimationFrame(() => requestAnimationFrame(() => resolve())),
    );
  if (video.readyState >= HTMLMediaElement.HAVE_CURRENT_DATA) return drawn();
  return new Promise<void>((resolve) => {
    const settle = (then: Promise<void>) => {
      video.removeEventListener("loadeddata", pictured);
      video.removeEventListener("error", failed);
      void then.then(resolve);
    };
    const pictured = () => settle(drawn());
    const failed = () => settle(Promise.resolve());
    video.addEventListener("loadeddata", pictured);
    video.addEventListener("error", failed);
  });
}

/** Removes the layer and lets the clip's pipeline (decoder, buffers, its blob) go at once. */
export function releaseIntro(layer: HTMLElement) {
  const video = layer.querySelector("video");
  layer.remove();
  if (!video) return;
  const source = video.currentSrc || video.src;
  video.pause();
  video.removeAttribute("src");
  video.load();
  if (source.startsWith("blob:")) URL.revokeObjectURL(source);
}
