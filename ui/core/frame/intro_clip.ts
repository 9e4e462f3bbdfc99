import intro from "@assets/tarnwick-intro.mp4";

/** The entry page's markup holds the intro's layer and its <video>, so both paint with the first frame. */
export const INTRO_LAYER_ID = "intro";
export const INTRO_CLIP_ID = "intro-clip";
/** Set on the layer when the clip cannot be played (no file, no decoder, autoplay refused). */
const FAILED = "failed";

export const introLayer = (doc: Document = document) => doc.getElementById(INTRO_LAYER_ID);
export const introClip = (doc: Document = document) =>
  doc.getElementById(INTRO_CLIP_ID) as HTMLVideoElement | null;
export const introFailed = (layer: HTMLElement) =>
  FAILED in layer.dataset || Boolean(layer.querySelector("video")?.error);

/**
 * Starts the clip of the entry page's markup; the page's script calls it before anything else, so
 * the media pipeline starts while the interface's modules are still being evaluated. The clip
 * fades in once it plays; when it cannot, the layer is marked and the clip says so with an
 * "error" event, which the layer's owner takes as the signal to fade out.
 *
 * Resolves once the clip's first picture has been drawn, or it cannot be: the interface's first
 * render (one long task) waits for that, as it would otherwise hold the clip back behind it.
 */
export function startIntroClip(doc: Document = document, src: string = intro): Promise<void> {
  const layer = introLayer(doc);
  const video = introClip(doc);
  if (!layer || !video) return Promise.resolve();
  let drawn: () => void = () => {};
  const firstPicture = new Promise<void>((resolve) => (drawn = resolve));
  // The second frame callback runs once the frame holding the picture has been drawn.
  video.addEventListener(
    "loadeddata",
    () => requestAnimationFrame(() => requestAnimationFrame(() => drawn())),
    { once: true },
  );
  const fail = (error: unknown) => {
    drawn();
    if (FAILED in layer.dataset) return;
    console.error("Intro clip unavailable:", error);
    layer.dataset[FAILED] = "";
    video.dispatchEvent(new Event("error"));
  };
  const shown = () => (video.dataset.playing = "");
  // WebKitGTK does not always report "canplay" for a blob source; "playing" also counts.
  video.addEventListener("canplay", shown, { once: true });
  video.addEventListener("playing", shown, { once: true });
  const play = (source: string) => {
    video.src = source;
    let attempt: Promise<void> | undefined;
    try {
      attempt = video.play();
    } catch (error) {
      fail(error);
      return;
    }
    // Autoplay refused or no decoder: fade out at once rather than hold a black screen.
    attempt?.then?.(shown, fail);
  };
  // WebKitGTK's media stack fetches only web addresses and blob: ones, not the launcher's internal
  // scheme; there the packed clip is read by the page and handed over as a blob, revoked when the
  // layer's owner lets the clip go.
  if (/^https?:$/.test(doc.location.protocol) || /^(https?|blob|data):/.test(src)) play(src);
  else
    fetch(src)
      .then((reply) =>
        reply.ok ? reply.blob() : Promise.reject(new Error(`HTTP ${reply.status}`)),
      )
      .then((blob) => play(URL.createObjectURL(blob)), fail);
  video.addEventListener("error", () => drawn(), { once: true });
  return firstPicture;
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
