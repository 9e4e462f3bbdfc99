import clsx from "clsx";
import { useEffect, useRef, useState } from "react";
import intro from "@assets/tarnwick-intro.mp4";
import styles from "./IntroVideo.module.css";

/** The fade-out starts once at most this much of the clip is left. */
export const INTRO_TAIL_S = 0.65;
/** From the start of the fade-out to the layer's removal. */
export const INTRO_FADE_MS = 700;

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

  useEffect(() => {
    const video = videoRef.current;
    if (!video) return;
    let attempt: Promise<void> | undefined;
    try {
      attempt = video.play();
    } catch {
      setFading(true);
      return;
    }
    // Autoplay refused or no decoder: fade out at once rather than hold a black screen.
    attempt?.catch?.(() => setFading(true));
  }, []);

  const fadeOut = () => setFading(true);
  const onTimeUpdate = () => {
    const video = videoRef.current;
    if (!video || !Number.isFinite(video.duration) || video.duration <= 0) return;
    if (video.duration - video.currentTime <= INTRO_TAIL_S) fadeOut();
  };

  return (
    <div className={clsx(styles.intro, fading && styles.fading)} data-testid="intro" data-fading={fading || undefined}>
      <video
        ref={videoRef}
        className={clsx(styles.video, playing && styles.playing)}
        src={src}
        muted
        playsInline
        autoPlay
        preload="auto"
        aria-hidden="true"
        onCanPlay={() => setPlaying(true)}
        onEnded={fadeOut}
        onError={fadeOut}
        onTimeUpdate={onTimeUpdate}
      />
    </div>
  );
}
