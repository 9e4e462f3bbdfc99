// The intro's start, run by the entry page while it is still being parsed: the clip's file is
// read and handed to its <video> before the interface's modules have arrived and run, so the
// media pipeline starts at once. The interface adopts the playing clip when it mounts
// (core/frame/intro_clip, core/frame/IntroVideo). A plain script, not a module: a module waits
// for the whole interface's graph.
//
// The clip fades in once it plays ("data-playing" on the <video>). When it cannot be played (no
// file, no decoder, autoplay refused) the layer is marked "data-failed" and the <video> says so
// with an "error" event, which the layer's owner takes as the signal to fade out. With less
// motion asked for by the system, the clip is not started and the layer is marked "data-skipped".
(() => {
  "use strict";
  const layer = document.getElementById("intro");
  const video = document.getElementById("intro-clip");
  const file = document.getElementById("intro-clip-file");
  if (!layer || !video || !file) return;
  if (window.matchMedia?.("(prefers-reduced-motion: reduce)").matches) {
    layer.dataset.skipped = "";
    return;
  }
  const fail = (error) => {
    if ("failed" in layer.dataset) return;
    console.error("Intro clip unavailable:", error);
    layer.dataset.failed = "";
    video.dispatchEvent(new Event("error"));
  };
  const shown = () => (video.dataset.playing = "");
  // WebKitGTK does not always report "canplay" for a blob source; "playing" also counts.
  video.addEventListener("canplay", shown, { once: true });
  video.addEventListener("playing", shown, { once: true });
  const play = (source) => {
    video.src = source;
    let attempt;
    try {
      attempt = video.play();
    } catch (error) {
      fail(error);
      return;
    }
    attempt?.then?.(shown, fail);
  };
  // WebKitGTK's media stack fetches only web addresses and blob: ones, not the launcher's internal
  // scheme; there the packed clip is read by the page and handed over as a blob, revoked when the
  // layer's owner lets the clip go.
  if (/^https?:$/.test(location.protocol)) play(file.href);
  else
    fetch(file.href)
      .then((reply) =>
        reply.ok ? reply.blob() : Promise.reject(new Error(`HTTP ${reply.status}`)),
      )
      .then((blob) => play(URL.createObjectURL(blob)), fail);
})();
