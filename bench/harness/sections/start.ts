// Start to the sign-in screen painted: the launcher, the floor and Chromium, interleaved (a
// diagnosis under the intro), the first start on empty caches, and the composited pair.
import {
  MODE,
  PAINTED,
  STARTS,
  SUBJECTS,
  launch,
  log,
  median,
  ms,
  noteMode,
  oursCompositing,
  oursModeReason,
  raw,
  rows,
  type Env,
  type Subject,
} from "../bench.ts";

export async function measureStart(env: Env) {
  log(
    `start to the sign-in screen painted: ${STARTS} starts each, interleaved, after one first start on empty caches`,
  );
  const times = Object.fromEntries(SUBJECTS.map((x) => [x, [] as number[]])) as Record<
    Subject,
    number[]
  >;
  const pageTimes = Object.fromEntries(SUBJECTS.map((x) => [x, [] as number[]])) as Record<
    Subject,
    number[]
  >;
  const firstStart: Partial<Record<Subject, number>> = {};
  const order = SUBJECTS;
  for (let i = -1; i < STARTS; i++) {
    // The first round runs the launcher first: its mode decides the floor's.
    for (const subject of i % 2 ? order : [...order].reverse()) {
      const { run, home } = await launch(subject, env, false);
      try {
        const mode = subject === "ours" ? run.waitLine(MODE, 60000) : null;
        const { at, match } = await run.waitLine(PAINTED, 60000);
        if (mode) noteMode((await mode).match);
        if (!subject.startsWith("floor") && match[1] !== "sign-in")
          throw new Error(`${subject} showed ${match[1]}, not the sign-in screen`);
        if (i >= 0) {
          times[subject].push(at - run.startedAt);
          pageTimes[subject].push(Number(match[2]));
        } else {
          firstStart[subject] = at - run.startedAt;
        }
      } finally {
        await run.stop();
        await home.remove();
      }
    }
  }
  raw.start = {
    times,
    pageTimes,
    firstStart,
    mode: { compositing: oursCompositing, reason: oursModeReason },
  };
  const [o, f, c] = [median(times.ours), median(times.floor), median(times.chromium)];
  const mode = oursCompositing === "on" ? "composited" : "without compositing";
  rows.push({
    figure: `diagnosis: start to sign-in screen painted (median), ${mode}`,
    ours: ms(o),
    floor: ms(f),
    chromium: ms(c),
    ratio: `${(o / f).toFixed(2)}× floor, ${(o / c).toFixed(2)}× Chromium`,
    budget: "(diagnosis: under the intro; the player-visible rows below)",
    pass: null,
    note: `from spawn to the console line; the player does not see this screen until the intro has gone; the launcher chose ${mode} (${oursModeReason}) and the floor ran the same way; the page's own share (performance.now() at paint, median): ours ${ms(median(pageTimes.ours))}, floor ${ms(median(pageTimes.floor))}, Chromium ${ms(median(pageTimes.chromium))}`,
  });
  const first = firstStart.ours!;
  rows.push({
    figure: "first start on an empty cache (no shader cache, no plug-in registry, empty profile)",
    ours: ms(first),
    floor: ms(firstStart.floor!),
    chromium: ms(firstStart.chromium!),
    ratio: `${(first / o).toFixed(2)}× ours warm`,
    budget: "≤ 1.5× a warm start",
    pass: first <= 1.5 * o,
    note: "one start each, the first of the run; a warm start keeps the machine-wide caches (every start has an empty profile)",
  });
  const [oc, fc] = [median(times["ours-composited"]), median(times["floor-composited"])];
  rows.push({
    figure: "diagnosis: start, both composited through GL",
    ours: ms(oc),
    floor: ms(fc),
    chromium: ms(c),
    ratio: `${(oc / fc).toFixed(2)}× floor, ${(oc / c).toFixed(2)}× Chromium`,
    budget: "(not the mode chosen here)",
    pass: null,
    note: `page's own share ${ms(median(pageTimes["ours-composited"]))}; against the first row, what GL compositing costs this page on the machine's GL`,
  });
}
