export type PromoCardKind = "patch" | "recruitment" | "community";

export interface CardLayout {
  width: number;
  height: number;
  imageWidth: number;
  imageHeight: number;
  imageOffsetX: number;
  imageOffsetY: number;
  textOffsetX: number;
  textOffsetY: number;
  textWidth: number;
  offsetX: number;
  offsetY: number;
  order: number;
}

const DEFAULT_ORDER: Record<PromoCardKind, number> = { patch: 1, recruitment: 2, community: 3 };

export const MIN_CARD_WIDTH = 180;

// For these sizes 0 is how the panel says "use the default".
const ZERO_MEANS_DEFAULT = new Set<keyof CardLayout>(["height", "imageWidth", "imageHeight"]);

export function resolveCardLayout(kind: PromoCardKind, overrides: unknown): CardLayout {
  const layout: CardLayout = {
    width: 300,
    height: 122,
    imageWidth: 230,
    imageHeight: 290,
    imageOffsetX: 0,
    imageOffsetY: 0,
    textOffsetX: 0,
    textOffsetY: 0,
    textWidth: 0,
    offsetX: 0,
    offsetY: 0,
    order: DEFAULT_ORDER[kind],
  };
  if (overrides && typeof overrides === "object") {
    for (const key of Object.keys(layout) as (keyof CardLayout)[]) {
      const value = (overrides as Record<string, unknown>)[key];
      if (typeof value !== "number" || !Number.isFinite(value)) continue;
      if (value === 0 && ZERO_MEANS_DEFAULT.has(key)) continue;
      layout[key] = value;
    }
  }
  return layout;
}

/** Left edge of the text column, measured from the card's left edge. */
export function textColumnLeft(layout: CardLayout): number {
  return Math.min(layout.imageWidth * 0.63, layout.width * 0.52) - 10 + layout.textOffsetX;
}
