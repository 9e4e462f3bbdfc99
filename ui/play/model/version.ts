// A part counts by its leading integer only, so "3-beta" and "3" are the same release.
function partValue(part: string): number {
  const match = /^[+-]?\d+/.exec(part);
  return match ? Number.parseInt(match[0], 10) : 0;
}

/** Negative when `a` is older than `b`, positive when newer, 0 when they name the same release. */
export function compareVersions(a: string, b: string): number {
  const left = a.split(".");
  const right = b.split(".");
  const length = Math.max(left.length, right.length);
  for (let i = 0; i < length; i += 1) {
    const l = i < left.length ? partValue(left[i]!) : 0;
    const r = i < right.length ? partValue(right[i]!) : 0;
    if (l !== r) return l < r ? -1 : 1;
  }
  return 0;
}
