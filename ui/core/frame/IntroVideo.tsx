import { useLayoutEffect, useRef } from "react";
import { introFailed, introLayer, releaseIntro } from "./intro_clip";

/** The fade-out starts once at most this much of the clip is left. */
export const INTRO_TAIL_S = 0.65;
/** From the start of the fade-out to the layer's removal. */
export const INTRO_FADE_MS = 700;
/** Marks the layer while a mounted frame owns it. */
const ADOPTED = "adopted";

export interface IntroVideoProps {
  /** Called once the layer has faded out and gone. */
  onDone: () => void;
}

/**
 * The start-up clip over black. Its layer and <video> are in the entry page's markup and already
 * playing (the page's intro_start.js) by the time the frame mounts; this adopts them: it fades the
 * layer out when the clip ends, fails or nears its end, and removes it with the clip's pipeline
 * once faded, or when it unmounts first. While shown the layer covers the frame and takes all
 * pointer input.
 */
export function IntroVideo({ onDone }: IntroVideoProps) {
  const onDoneRef = useRef(onDone);
  onDoneRef.current = onDone;

  // Before the frame's first paint, so the layer never shows in a state the frame did not choose.
  useLayoutEffect(() => {
    const layer = introLayer();
    const video = layer?.querySelector("video");
    // The fade and the removal are set on the layer itself, on the page's clock: a render of the
    // frame in between would hold them back by a frame or more each.
    let removal: ReturnType<typeof setTimeout> | undefined;
    const fadeOut = () => {
      if (removal !== undefined) return;
      layer?.setAttribute("data-fading", "");
      removal = setTimeout(() => {
        if (layer) releaseIntro(layer);
        onDoneRef.current();
      }, INTRO_FADE_MS);
    };
    if (!layer || !video || introFailed(layer)) {
      fadeOut();
      if (!layer) return;
    }
    layer.dataset[ADOPTED] = "";
    // "timeupdate" comes only every quarter second or so: between reports, a timer set to the
    // moment the tail begins starts the fade-out on time. A stalled clip holds it back.
    let tail: ReturnType<typeof setTimeout> | undefined;
    const holdTail = () => clearTimeout(tail);
    const watchTail = () => {
      holdTail();
      if (!video || !Number.isFinite(video.duration) || video.duration <= 0) return;
      const left = video.duration - video.currentTime - INTRO_TAIL_S;
      if (left <= 0) fadeOut();
      else if (!video.paused) tail = setTimeout(fadeOut, (left * 1000) / (video.playbackRate || 1));
    };
    const events: Array<[string, () => void]> = [
      ["ended", fadeOut],
      ["error", fadeOut],
      ["playing", watchTail],
      ["timeupdate", watchTail],
      ["waiting", holdTail],
      ["pause", holdTail],
    ];
    for (const [name, handler] of events) video?.addEventListener(name, handler);
    return () => {
      holdTail();
      clearTimeout(removal);
      for (const [name, handler] of events) video?.removeEventListener(name, handler);
      delete layer.dataset[ADOPTED];
      // A development double mount adopts it again at once; only a real unmount lets it go.
      queueMicrotask(() => {
        if (layer.isConnected && !(ADOPTED in layer.dataset)) releaseIntro(layer);
      });
    };
  }, []);

  return null;
}
