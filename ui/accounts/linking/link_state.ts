import type { UserRecord } from "@/core/api/records";

export type CardState = "not-linked" | "linked" | "locked";

export interface LinkState {
  discordLinked: boolean;
  steamLinked: boolean;
  ready: boolean;
  /** The step being worked on (2 Discord, 3 Steam), or null once both are linked. */
  currentStep: 2 | 3 | null;
  discordCard: CardState;
  steamCard: CardState;
}

/** Everything the linking screen draws follows from the User record, at every redraw. */
export function linkState(user: UserRecord | null | undefined): LinkState {
  const discordLinked = Boolean(user?.discordId);
  const steamLinked = Boolean(user?.steamId);
  return {
    discordLinked,
    steamLinked,
    ready: discordLinked && steamLinked,
    currentStep: !discordLinked ? 2 : !steamLinked ? 3 : null,
    discordCard: discordLinked ? "linked" : "not-linked",
    // Discord comes first: a Steam id held without Discord does not open the Steam card.
    steamCard: !discordLinked ? "locked" : steamLinked ? "linked" : "not-linked",
  };
}

/** Only links that come back from a Discord or Steam sign-in concern this screen. */
export function isLinkReturn(url: string): boolean {
  return url.includes("/discord") || url.includes("/steam");
}
