/**
 * A ref callback for <video> and <audio>: when the element leaves the page, its media pipeline
 * (decoder, buffers, the GStreamer pipeline on WebKitGTK) is let go at once instead of whenever
 * the element happens to be collected, which on a launcher left open for hours may be never.
 * An element still in the document after the detach (a re-attached ref) keeps playing.
 */
export function releaseMediaOnRemoval(element: HTMLMediaElement | null): (() => void) | undefined {
  if (!element) return undefined;
  return () =>
    queueMicrotask(() => {
      if (element.isConnected) return;
      element.pause();
      element.removeAttribute("src");
      element.load();
    });
}
