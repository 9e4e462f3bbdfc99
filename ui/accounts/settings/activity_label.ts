// The label shown for an account activity code: the catalogue's text for the codes the
// community names, otherwise the code itself turned into words so that new server codes still
// read sensibly.

export const NAMED_ACTIVITY_CODES = [
  "USER_BANNED",
  "USER_UNBANNED",
  "USER_WARNING_ADDED",
  "USER_WARNING_REMOVED",
  "USER_ROLE_UPDATED",
  "USER_PROFILE_UPDATED",
  "USER_PASSWORD_RESET_EMAIL_SENT",
  "USER_PASSWORD_CHANGED_BY_STAFF",
  "USER_PASSWORD_CHANGED",
  "USER_DISCORD_UNLINKED",
  "USER_STEAM_UNLINKED",
  "WHITELIST_ACCEPTED",
  "WHITELIST_REFUSED",
  "WHITELIST_REVOKED",
  "WHITELIST_SUBMITTED",
  "WHITELIST_UPDATED",
  "SHOP_CREDITS_GRANTED",
  "SHOP_CREDITS_PURCHASED",
  "SHOP_CREDITS_GIFTED",
  "SHOP_PRODUCT_GRANTED",
  "SHOP_ORDER_REFUNDED",
  "SHOP_GIFT_CARD_CREATED",
  "GIFT_CARD_REDEEMED",
  "SITE_ANNOUNCEMENT_UPDATED",
  "SITE_MAINTENANCE_UPDATED",
  "FORCE_UPDATE_ENABLED",
  "FORCE_UPDATE_DISABLED",
  "PATCH_NOTE_CREATED",
  "PATCH_NOTE_UPDATED",
  "PATCH_NOTE_DELETED",
  "UPDATE_RELEASE_PUBLISHED",
  "TICKET_CREATED",
  "TICKET_UPDATED",
  "TICKET_CLOSED",
  "TICKET_REOPENED",
  "TICKET_COMMENT_ADDED",
] as const;

const NAMED = new Set<string>(NAMED_ACTIVITY_CODES);

export function codeToWords(code: string): string {
  return code
    .toLowerCase()
    .split(/[_.\-\s]+/)
    .filter((piece) => piece !== "")
    .map((piece) => piece[0].toUpperCase() + piece.slice(1))
    .join(" ");
}

export function activityLabel(
  code: string | null | undefined,
  translate: (key: string) => string,
): string {
  const trimmed = (code ?? "").trim();
  if (trimmed === "") return translate("activity:fallback");
  if (NAMED.has(trimmed)) return translate(`activity:events.${trimmed}`);
  return codeToWords(trimmed) || translate("activity:fallback");
}
