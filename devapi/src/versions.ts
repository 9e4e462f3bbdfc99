// Version order for the update feed and the forced-update check: dotted parts compared as numbers,
// each part's value its leading integer (so 1.2 = 1.2.0, 1.10 > 1.9, 1.2.3-beta = 1.2.3).
function parts(version: string): number[] {
  return version
    .trim()
    .replace(/^v/i, "")
    .split(".")
    .map((part) => {
      const match = /^[+-]?\d+/.exec(part);
      return match ? Number(match[0]) : 0;
    });
}

export function compareVersions(a: string, b: string): number {
  const left = parts(a);
  const right = parts(b);
  for (let i = 0; i < Math.max(left.length, right.length); i += 1) {
    const diff = (left[i] ?? 0) - (right[i] ?? 0);
    if (diff !== 0) return Math.sign(diff);
  }
  return 0;
}

/** A version text the feed accepts: digits and dots, an optional pre-release or build suffix. */
export function isVersion(text: string): boolean {
  return /^\d+(\.\d+){0,3}([-+][0-9A-Za-z.-]+)?$/.test(text);
}
