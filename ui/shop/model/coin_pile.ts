// The generated coin pile that stands in for a credit pack's artwork.

export const COIN_BOX = { width: 198, height: 142 } as const;

export const COIN_SCALE = { card: 0.62, cartLine: 0.34, dialog: 1.16 } as const;
export const DIALOG_TIER = 3;

export interface Coin {
  diameter: number;
  left: number;
  top: number;
  rotation: number;
}

const mod = (n: number, m: number) => ((n % m) + m) % m;

/** Coins of a pile for tier t, in box units times the view's scale. */
export function coinPile(tier: number, scale: number): Coin[] {
  const t = Math.trunc(tier);
  const count = Math.min(6, 3 + mod(t, 4));
  return Array.from({ length: count }, (_, s) => ({
    diameter: (58 + 12 * mod(s + t, 3)) * scale,
    left: (10 + mod(24 * s, 120)) * scale,
    top: (28 + mod(17 * s, 44)) * scale,
    rotation: -22 + 10 * s,
  }));
}
