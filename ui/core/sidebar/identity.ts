import type { UserRecord } from "../api/records";

export const DISCORD_IMAGE_ORIGIN = "https://cdn.discordapp.com";

/** The avatar at Discord's image service, or null when the account carries none. */
export function avatarUrl(
  user: Pick<UserRecord, "discordId" | "discordAvatar"> | null | undefined,
  size = 64,
): string | null {
  if (!user?.discordAvatar || !user.discordId) return null;
  return `${DISCORD_IMAGE_ORIGIN}/avatars/${encodeURIComponent(user.discordId)}/${encodeURIComponent(user.discordAvatar)}.png?size=${size}`;
}

/** The letter of the fallback avatar. */
export function avatarLetter(username: string | null | undefined): string {
  const first = username?.trim().charAt(0);
  return first ? first.toUpperCase() : "U";
}
