// Gift cards the user owns, and the redemption field.

export interface GiftCardStatusLook {
  labelKey: string | null; // null: the status text itself
  color: string;
}

const LOOKS: Record<string, GiftCardStatusLook> = {
  ACTIVE: { labelKey: "boutique:status.giftCard.active", color: "#22c55e" },
  REDEEMED: { labelKey: "boutique:status.giftCard.redeemed", color: "#60a5fa" },
  EXPIRED: { labelKey: "boutique:status.giftCard.expired", color: "#ef4444" },
};

export function giftCardStatusLook(status: string): GiftCardStatusLook {
  return LOOKS[status] ?? { labelKey: null, color: "#9ca3af" };
}

/** The code field holds upper case only; the code is sent as it stands, spaces included. */
export function normaliseGiftCode(typed: string): string {
  return typed.toUpperCase();
}

export function canRedeem(code: string, running: boolean): boolean {
  return !running && code.trim() !== "";
}
