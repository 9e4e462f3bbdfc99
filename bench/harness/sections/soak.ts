// The soak's rows: growth of the hub's memory while the stand-in pushes live events.
import { execFileSync } from "node:child_process";
import path from "node:path";
import {
  ACCOUNT,
  HOST,
  SOAK_MINUTES,
  log,
  median,
  mib,
  raw,
  rows,
  settle,
  signedInHome,
  type Env,
} from "../bench.ts";
import { kindOf, total } from "../mappings.ts";
import { heldKiB, start } from "../proc.ts";
import { soak } from "../soak.ts";

export async function measureSoak(env: Env) {
  log(
    `soak: ${SOAK_MINUTES} min signed in on the hub while the stand-in pushes live events, sampled each minute`,
  );
  const home = await signedInHome("soak", env);
  // The collector's own log gives the page's live JS heap without a debugger attached.
  home.env.JSC_logGC = "1";
  const run = start(HOST, [], home.env);
  try {
    await run.waitLine(/first screen painted: hub at/, 60000);
    const hz = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).trim());
    await settle(run.child.pid!, hz);
    const result = await soak(run, { origin: env.api, user: ACCOUNT.email }, SOAK_MINUTES, 10, log);
    const samples = result.samples;
    raw.soak = samples;
    // WebKit's memory-pressure handler gives caches back in steps, so single samples saw-tooth:
    // growth compares the median of the first sixth of the minutes with that of the last sixth
    // (minute 0, taken before the first event, is left out).
    const span = Math.max(1, Math.floor(SOAK_MINUTES / 6));
    const ends = (xs: number[]) => [median(xs.slice(1, 1 + span)), median(xs.slice(-span))];
    const [first, last] = ends(samples.map((x) => x.pssKiB));
    const growth = (last - first) / first;
    const [ownFirst, ownLast] = ends(samples.map(heldKiB));
    const ownGrowth = (ownLast - ownFirst) / first;
    // PSS by what backs it, and the private dirty pages: the part a leak would grow.
    const change = (
      key: "privateDirtyKiB" | "pssAnonKiB" | "pssFileKiB" | "pssShmemKiB" | "rssFileKiB",
    ) => {
      const [a, b] = ends(samples.map((x) => x[key]));
      return { a, b, text: `${mib(a)} → ${mib(b)} (${(((b - a) / a) * 100).toFixed(1)} %)` };
    };
    const dirty = change("privateDirtyKiB");
    const dirtyGrowth = (dirty.b - dirty.a) / dirty.a;
    const heaps = samples.map((x) => x.heapKiB).filter((x): x is number => x !== null);
    const [heapFirst, heapLast] = ends(heaps);
    const heapGrowth = heaps.length >= 2 ? (heapLast - heapFirst) / 1024 : NaN;
    const events = `an event every 10 s (notification, ticket reply, credits, server and queue move, in turn); medians of minutes 1–${span} and of the last ${span} (minute 0, before the first event, left out)`;
    rows.push({
      figure: `soak: PSS growth over ${SOAK_MINUTES} min on the hub with live events`,
      ours: `${(growth * 100).toFixed(1)} %`,
      floor: `${mib(first)} → ${mib(last)}`,
      budget: "≤ 5 % (over 30 min)",
      pass: growth <= 0.05,
      note: `${events}; PSS by minute: ${samples.map((x) => (x.pssKiB / 1024).toFixed(0)).join(", ")} MiB; PSS by what backs it: anonymous ${change("pssAnonKiB").text}, mapped files ${change("pssFileKiB").text}, shared memory ${change("pssShmemKiB").text}`,
    });
    rows.push({
      figure: `diagnosis: soak, growth over ${SOAK_MINUTES} min with mapped files by their resident pages`,
      ours: `${(ownGrowth * 100).toFixed(1)} %`,
      floor: `${mib(first)} → ${mib(first + ownLast - ownFirst)}`,
      budget: "(beside the PSS row, not in its place)",
      pass: null,
      note: `the growth of the anonymous and shared-memory PSS plus that of the mapped files' resident pages (RssFile of every process, at full size: ${change("rssFileKiB").text}), against the PSS of the first minutes: a file page the launcher maps more counts whole, a share other programs on the machine take or give up does not`,
    });
    rows.push({
      figure: `diagnosis: soak, growth of private dirty memory over ${SOAK_MINUTES} min`,
      ours: `${(dirtyGrowth * 100).toFixed(1)} %`,
      floor: `${mib(dirty.a)} → ${mib(dirty.b)}`,
      budget: "(beside the PSS row, not in its place)",
      pass: null,
      note: `Private_Dirty summed over the processes: pages only the launcher wrote (heaps, JS, decoded pictures), what a leak grows; unlike PSS it does not move when other programs map or drop the same libraries, fonts or buffers. By minute: ${samples.map((x) => (x.privateDirtyKiB / 1024).toFixed(0)).join(", ")} MiB`,
    });
    rows.push(soakFilesRow(result));
    rows.push({
      figure: `soak: JS heap growth over ${SOAK_MINUTES} min`,
      ours: Number.isNaN(heapGrowth) ? "n/a" : `${heapGrowth.toFixed(2)} MiB`,
      floor: heaps.length >= 2 ? `${mib(heapFirst)} → ${mib(heapLast)}` : "",
      budget: "≤ 5 MiB (over 30 min)",
      pass: Number.isNaN(heapGrowth) ? null : heapGrowth <= 5,
      note: `live heap after the page's last full collection in each minute (JSC_logGC): ${heaps.map((x) => (x / 1024).toFixed(1)).join(", ")} MiB`,
    });
  } finally {
    await run.stop();
    await home.remove();
  }
}

/**
 * The soak's mapped files, path by path between the minute its growth starts from and the last:
 * PSS that rises while Rss stays is a share given up by other programs; Rss that rises is the
 * launcher's own file pages becoming resident (or read back after the kernel evicted them, which
 * the machine's reclaim counters show).
 */
function soakFilesRow({ mappings, reclaim }: Awaited<ReturnType<typeof soak>>) {
  const files = total(mappings.changes, "file");
  // A file mapping's pages the process wrote are anonymous memory, counted in the anonymous rows.
  const cached = (m: { rssKiB: number; anonymousKiB: number }) => m.rssKiB - m.anonymousKiB;
  const fileChanges = mappings.changes.filter((c) => kindOf(c.name) === "file");
  const moves = (by: (c: (typeof fileChanges)[number]) => number) =>
    [...fileChanges]
      .filter((c) => Math.abs(by(c)) >= 100)
      .sort((x, y) => Math.abs(by(y)) - Math.abs(by(x)))
      .slice(0, 5)
      .map(
        (c) =>
          `${path.basename(c.name)} PSS ${signed(c.after.pssKiB - c.before.pssKiB)}, Rss ${signed(cached(c.after) - cached(c.before))}`,
      )
      .join("; ") || "none over 0.1 MiB";
  raw.soakMappings = { ...mappings, changes: mappings.changes.slice(0, 60), reclaim };
  const pages = (k: keyof typeof reclaim.before) => mib((reclaim.after[k] - reclaim.before[k]) * 4);
  const [a, b] = [cached(files.before), cached(files.after)];
  return {
    figure: `diagnosis: soak, resident pages of mapped files (Rss) over ${SOAK_MINUTES} min`,
    ours: `${(((b - a) / a) * 100).toFixed(1)} %`,
    floor: `${mib(a)} → ${mib(b)}`,
    budget: "(beside the PSS row, not in its place)",
    pass: null,
    note: `every mapped file of every process (libraries, fonts, caches; /proc/<pid>/smaps by path, the pages the processes wrote left out), minute ${mappings.from} against minute ${mappings.to}: their PSS ${mib(files.before.pssKiB - files.before.anonymousKiB)} → ${mib(files.after.pssKiB - files.after.anonymousKiB)}, their Rss ${mib(a)} → ${mib(b)}; PSS that moves while Rss stays is other programs mapping or dropping the same files. Largest PSS moves: ${moves((c) => c.after.pssKiB - c.before.pssKiB)}. Largest Rss moves: ${moves((c) => cached(c.after) - cached(c.before))}. Meanwhile the machine evicted ${pages("evictedFilePages")} of file pages and read back ${pages("refaultedFilePages")} after an eviction (/proc/vmstat)`,
  };
}

const signed = (kib: number) => `${kib >= 0 ? "+" : "−"}${mib(Math.abs(kib))}`;
