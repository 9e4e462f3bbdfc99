export const LAUNCH_ARGUMENT_TEMPLATE = "+connect {endpoint}";
export const STEAM_RUN_TEMPLATE = "steam://run/{appId}//{args}";
export const NANOS_WORLD_STEAM_APP_ID = "1841660";

/**
 * Replaces every "{name}" by its value, name after name in the given order. Earlier insertions
 * are deliberately not protected: a value may itself contain a later placeholder.
 */
export function fillTemplate(
  template: string,
  values: ReadonlyArray<readonly [string, string]>,
): string {
  let text = template;
  for (const [name, value] of values) {
    text = text.split(`{${name}}`).join(value);
  }
  return text;
}

/** Shell-like splitting: whitespace separates, single or double quotes group and are dropped. */
export function splitArguments(text: string): string[] {
  const args: string[] = [];
  let current = "";
  let quote: string | null = null;
  for (const ch of text) {
    if (quote === null && (ch === '"' || ch === "'")) {
      quote = ch;
    } else if (quote !== null && ch === quote) {
      quote = null;
    } else if (quote === null && /\s/.test(ch)) {
      if (current !== "") args.push(current);
      current = "";
    } else {
      current += ch;
    }
  }
  if (current !== "") args.push(current);
  return args;
}

export interface ConnectionTarget {
  host: string;
  port: number;
  token?: string | null;
  serverId?: string | null;
}

/** The game's own command line. Token and server id are offered but the template leaves them out. */
export function buildLaunchArguments({ host, port, token, serverId }: ConnectionTarget): string[] {
  const portText = String(Math.trunc(port));
  const endpoint = `${host}:${portText}`;
  const filled = fillTemplate(LAUNCH_ARGUMENT_TEMPLATE, [
    ["host", host],
    ["port", portText],
    ["endpoint", endpoint],
    ["token", token ?? ""],
    ["serverId", serverId ?? ""],
  ]);
  return splitArguments(filled);
}

/**
 * URI-component encoding, then ":" "+" "=" put back: Steam reads them literally and the
 * address stays readable ("+connect%20203.0.113.7:7777").
 */
export function encodeSteamArguments(joined: string): string {
  return encodeURIComponent(joined)
    .replace(/%3A/gi, ":")
    .replace(/%2B/gi, "+")
    .replace(/%3D/gi, "=");
}

export function steamLaunchUrl(args: readonly string[]): string {
  const rawArgs = args.join(" ");
  return fillTemplate(STEAM_RUN_TEMPLATE, [
    ["appId", NANOS_WORLD_STEAM_APP_ID],
    ["args", encodeSteamArguments(rawArgs)],
    ["rawArgs", rawArgs],
  ]);
}
