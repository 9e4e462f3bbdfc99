import clsx from "clsx";
import { useEffect, useRef, useState } from "react";
import intro from "@assets/tarnwick-intro.mp4";
import { releaseMediaOnRemoval } from "../widgets/media_release";
import styles from "./IntroVideo.module.css";

/** The fade-out starts once at most this much of the clip is left. */
export const INTRO_TAIL_S = 0.65;
/** From the start of the fade-out to the layer's removal. */
export const INTRO_FADE_MS = 700;

/**
 * WebKitGTK's media stack fetches only web addresses and blob: ones, not the launcher's internal
 * scheme; there the packed clip is read by the page and handed over as a blob.
 */
function usePlayableSource(src: string, onFailure: () => void): string | null {
  const direct = /^https?:$/.test(window.location.protocol) || /^(https?|blob|data):/.test(src);
  const [playable, setPlayable] = useState<string | null>(direct ? src : null);
  const failRef = useRef(onFailure);
  failRef.current = onFailure;

  useEffect(() => {
    if (direct) {
      setPlayable(src);
      return;
    }
    let live = true;
    let objectUrl: string | null = null;
    fetch(src)
      .then((reply) =>
        reply.ok ? reply.blob() : Promise.reject(new Error(`HTTP ${reply.status}`)),
      )
      .then((blob) => {
        if (!live) return;
        objectUrl = URL.createObjectURL(blob);
        setPlayable(objectUrl);
      })
      .catch((error) => {
        console.error("Intro clip unavailable:", error);
        if (live) failRef.current();
      });
    return () => {
      live = false;
      if (objectUrl) URL.revokeObjectURL(objectUrl);
    };
  }, [src, direct]);
  return playable;
}

export interface IntroVideoProps {
  /** Called when the layer has faded out and should go. */
  onDone: () => void;
  src?: string;
}

/** The start-up clip over black; it covers the frame and takes all pointer input while shown. */
export function IntroVideo({ onDone, src = intro }: IntroVideoProps) {
  const videoRef = useRef<HTMLVideoElement>(null);
  const [playing, setPlaying] = useState(false);
  const [fading, setFading] = useState(false);
  const onDoneRef = useRef(onDone);
  onDoneRef.current = onDone;

  useEffect(() => {
    if (!fading) return;
    const timer = setTimeout(() => onDoneRef.current(), INTRO_FADE_MS);
    return () => clearTimeout(timer);
  }, [fading]);

  const playable = usePlayableSource(src, () => setFading(true));
  useEffect(() => releaseMediaOnRemoval(videoRef.current), []);

  useEffect(() => {
    const video = videoRef.current;
    if (!video || !playable) return;
    let attempt: Promise<void> | undefined;
    try {
      attempt = video.play();
    } catch {
      setFading(true);
      return;
    }
    // Autoplay refused or no decoder: fade out at once rather than hold a black screen.
    attempt?.then?.(
      () => setPlaying(true),
      () => setFading(true),
    );
  }, [playable]);

  const fadeOut = () => setFading(true);
  const onTimeUpdate = () => {
    const video = videoRef.current;
    if (!video || !Number.isFinite(video.duration) || video.duration <= 0) return;
    if (video.duration - video.currentTime <= INTRO_TAIL_S) fadeOut();
  };

  return (
    <div
      className={clsx(styles.intro, fading && styles.fading)}
      data-testid="intro"
      data-fading={fading || undefined}
    >
      <video
        ref={videoRef}
        className={clsx(styles.video, playing && styles.playing)}
        src={playable ?? undefined}
        muted
        playsInline
        autoPlay
        preload="auto"
        aria-hidden="true"
        // WebKitGTK does not always report "canplay" for a blob source; "playing" also counts.
        onCanPlay={() => setPlaying(true)}
        onPlaying={() => setPlaying(true)}
        onEnded={fadeOut}
        onError={fadeOut}
        onTimeUpdate={onTimeUpdate}
      />
    </div>
  );
}
