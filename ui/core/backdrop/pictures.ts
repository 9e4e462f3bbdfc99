import background01 from "@assets/background/background_01.png";
import background02 from "@assets/background/background_02.png";
import background03 from "@assets/background/background_03.png";
import background04 from "@assets/background/background_04.png";
import { useState } from "react";

/** The four background pictures, in their numbered order. */
export const BACKGROUND_PICTURES: readonly string[] = [
  background01,
  background02,
  background03,
  background04,
];

/** One of the four background pictures, each equally likely. */
export function randomBackground(random: () => number = Math.random): string {
  const index = Math.min(
    BACKGROUND_PICTURES.length - 1,
    Math.floor(random() * BACKGROUND_PICTURES.length),
  );
  return BACKGROUND_PICTURES[index];
}

/** A picture drawn once when the screen opens and kept while it stays open. */
export function useRandomBackground(): string {
  const [picture] = useState(() => randomBackground());
  return picture;
}
