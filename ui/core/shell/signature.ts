import type { UserRecord } from "../api/records";

/** The eight fields whose change means the server-side picture of the user moved. */
export function userSignature(user: UserRecord | null | undefined): string | null {
  if (!user) return null;
  return [
    user.id,
    user.role,
    user.discordId ?? "",
    user.steamId ?? "",
    user.whitelistStatus ?? "",
    user.ban?.reason ?? "",
    user.ban?.expiresAt ?? "",
    user.hasContestedBan ? "1" : "0",
  ].join("|");
}

/**
 * Watches User records: the first signature after nothing is only remembered; any later change,
 * including to none at sign-out, calls `onChange`.
 */
export function createSignatureWatch(
  onChange: () => void,
): (user: UserRecord | null | undefined) => void {
  let remembered: string | null = null;
  return (user) => {
    const signature = userSignature(user);
    if (remembered === null) {
      remembered = signature;
      return;
    }
    if (signature === remembered) return;
    remembered = signature;
    onChange();
  };
}
