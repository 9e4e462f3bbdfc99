import clsx from "clsx";
import { useEffect, useRef, useState } from "react";
import { useBackdropStore } from "./store";
import styles from "./PageBackdrop.module.css";

export const BACKDROP_FADE_MS = 650;
export const BACKDROP_DROP_MS = 700;

interface Layer {
  key: number;
  src: string;
}

/**
 * The content area's backdrop: a colour, and with tone "hero" or "soft" a picture. A new picture
 * fades in over the old one, which is dropped once the fade is over.
 */
export function PageBackdrop() {
  const { backgroundColor, backgroundSrc, tone } = useBackdropStore((state) => state.config);
  const [layers, setLayers] = useState<Layer[]>(() =>
    backgroundSrc ? [{ key: 0, src: backgroundSrc }] : [],
  );
  const [failed, setFailed] = useState<ReadonlySet<number>>(new Set());
  const nextKey = useRef(1);

  useEffect(() => {
    setLayers((current) => {
      const top = current[current.length - 1];
      if ((top?.src ?? null) === backgroundSrc) return current;
      if (!backgroundSrc) return [];
      const key = nextKey.current++;
      return [...current, { key, src: backgroundSrc }];
    });
  }, [backgroundSrc]);

  useEffect(() => {
    if (layers.length < 2) return;
    const newest = layers[layers.length - 1].key;
    const timer = setTimeout(
      () => setLayers((current) => current.filter((layer) => layer.key >= newest)),
      BACKDROP_DROP_MS,
    );
    return () => clearTimeout(timer);
  }, [layers]);

  const showPicture = tone !== "none";
  return (
    <div
      className={styles.backdrop}
      style={{ backgroundColor }}
      data-tone={tone}
      data-testid="page-backdrop"
    >
      {showPicture &&
        layers.map((layer, index) => (
          <img
            key={layer.key}
            src={layer.src}
            alt=""
            aria-hidden="true"
            data-decorative
            draggable={false}
            className={clsx(
              styles.picture,
              styles[tone],
              index > 0 && styles.incoming,
              failed.has(layer.key) && styles.failed,
            )}
            onError={() => setFailed((current) => new Set(current).add(layer.key))}
          />
        ))}
      {showPicture && layers.length > 0 && (
        <div
          className={clsx(styles.shade, styles[`${tone}Shade`])}
          aria-hidden="true"
          data-decorative
        />
      )}
    </div>
  );
}
