// The four-colour palette a product view takes.

export interface Palette {
  accent: string;
  soft: string;
  glow: string;
  shadow: string;
}

export const PALETTES = {
  gold: {
    accent: "#F6D458",
    soft: "rgba(246,212,88,0.16)",
    glow: "rgba(246,212,88,0.2)",
    shadow: "rgba(246,212,88,0.16)",
  },
  orange: {
    accent: "#FF8B5E",
    soft: "rgba(255,139,94,0.16)",
    glow: "rgba(255,139,94,0.18)",
    shadow: "rgba(255,139,94,0.16)",
  },
  violet: {
    accent: "#D99EFF",
    soft: "rgba(217,158,255,0.16)",
    glow: "rgba(217,158,255,0.18)",
    shadow: "rgba(217,158,255,0.16)",
  },
  blue: {
    accent: "#7CC4FF",
    soft: "rgba(124,196,255,0.16)",
    glow: "rgba(124,196,255,0.18)",
    shadow: "rgba(124,196,255,0.16)",
  },
} as const satisfies Record<string, Palette>;

export const GIFT_CARD_PALETTE: Palette = {
  accent: "#F6D458",
  soft: "rgba(246,212,88,0.16)",
  glow: "rgba(246,212,88,0.22)",
  shadow: "rgba(246,212,88,0.16)",
};

const ROTATION = ["gold", "orange", "violet", "blue"] as const;

interface PaletteSource {
  type: string;
  metadata?: { accent?: unknown } | null;
}

/** Named accent first, then the gift-card palette, then the rotation by index. */
export function paletteFor(product: PaletteSource, index: number): Palette {
  const accent = product.metadata?.accent;
  if (typeof accent === "string" && accent in PALETTES)
    return PALETTES[accent as keyof typeof PALETTES];
  if (product.type === "GIFT_CARD") return GIFT_CARD_PALETTE;
  const i = ((Math.trunc(index) % 4) + 4) % 4;
  return PALETTES[ROTATION[i]];
}
