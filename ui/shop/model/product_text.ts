// The texts a product card derives from its record.

import type { ShopProduct } from "@/core/api/records";

/** The metadata tier when it reads as a finite number, else the item's position. */
export function productTier(product: Pick<ShopProduct, "metadata">, position: number): number {
  const raw = product.metadata?.tier;
  if (raw !== undefined && raw !== null && !(typeof raw === "string" && raw.trim() === "")) {
    const tier = Number(raw);
    if (Number.isFinite(tier)) return tier;
  }
  return position;
}

function present(value: unknown): value is string {
  return typeof value === "string" && value !== "";
}

export function durationText(product: Pick<ShopProduct, "duration" | "metadata">): string {
  const m = product.metadata ?? {};
  return [product.duration, m.durationShort, m.durationLabel, m.duration].find(present) ?? "";
}

export function badgeText(product: Pick<ShopProduct, "metadata">): string {
  const badge = product.metadata?.badge;
  return typeof badge === "string" ? badge.trim() : "";
}

/** A Fast Pass card's title: the name without its leading "Fast Pass", in capitals. */
export function fastPassTitle(name: string): string {
  return name.replace(/^fast pass\s*/i, "").toUpperCase();
}

export const FAST_PASS_RANKS = ["#cd7f32", "#d8dee9", "#f6c453"] as const;

export function fastPassRankColor(position: number): string {
  return FAST_PASS_RANKS[Math.min(position, 2)];
}

export function lastCharsUpper(id: string, count: number): string {
  return id.slice(-count).toUpperCase();
}
