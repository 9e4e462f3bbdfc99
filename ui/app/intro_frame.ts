const now = () => Math.round(performance.now());

/**
 * Writes a console line when the intro's clip has its first frame on screen: at its first video
 * frame callback, or, in an engine that has the call but never answers it (WebKitGTK painting
 * without compositing), once the frame after its first decoded picture has been drawn. A callback
 * left waiting keeps such an engine drawing frames for as long as the page lives, so it is
 * cancelled once the line is written or the clip is let go.
 */
export function reportIntroFrame(
  video: HTMLVideoElement | null,
  log: (text: string) => void = console.info,
) {
  if (!video) return;
  let waiting: number | undefined;
  const stopWaiting = () => {
    if (waiting !== undefined) video.cancelVideoFrameCallback?.(waiting);
    waiting = undefined;
  };
  let reported = false;
  const report = (how: string) => {
    stopWaiting();
    if (reported) return;
    reported = true;
    log(`tarnwick: intro first frame at ${now()} ms (${how})`);
  };
  waiting = video.requestVideoFrameCallback?.(() => {
    waiting = undefined;
    report("frame callback");
  });
  video.addEventListener(
    "loadeddata",
    () => requestAnimationFrame(() => requestAnimationFrame(() => report("frame drawn"))),
    { once: true },
  );
  video.addEventListener("emptied", stopWaiting, { once: true });
}
