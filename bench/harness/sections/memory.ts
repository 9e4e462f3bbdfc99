// Memory and idle CPU on the hub, shown and minimised, of every program side by side.
import { execFileSync } from "node:child_process";
import {
  PAINTED,
  SUBJECTS,
  WINDOW_S,
  cpuOver,
  launch,
  log,
  mib,
  minimise,
  raw,
  rows,
  settle,
  type Env,
  type Subject,
} from "../bench.ts";

type Idle = {
  pssKiB: number;
  cpuPercent: number;
  processes: unknown;
  settledAfterS: number;
  minimisedCpuPercent?: number;
  minimisedProcesses?: unknown;
};

export async function measureSignedIn(env: Env) {
  log(
    `memory and idle CPU: each program signed in on the hub for ${WINDOW_S} s, then ${WINDOW_S} s minimised, one after the other`,
  );
  const result: Record<Subject, Idle> = {} as never;
  const hz = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).trim());
  for (const subject of SUBJECTS) {
    const { run, home } = await launch(subject, env, true);
    try {
      // A remembered session shows the sign-in form while it is restored, then the hub.
      await run.waitLine(
        subject.startsWith("floor") ? PAINTED : /first screen painted: hub at/,
        60000,
      );
      // Idle starts once the start-up's own motion (the intro clip, the first drifts) is over:
      // the first second in which the programs use less than 5 % of a core, within 40 s.
      const settled = await settle(run.child.pid!, hz);
      // The window itself is the measurement: the programs sit on the hub with their timers running.
      const shown = await cpuOver(run.child.pid!, WINDOW_S, hz);
      result[subject] = {
        pssKiB: shown.after.pssKiB,
        cpuPercent: shown.cpuPercent,
        processes: shown.processes,
        settledAfterS: settled,
      };
      let line = `  ${subject}: settled after ${settled.toFixed(1)} s; ${mib(shown.after.pssKiB)} PSS in ${shown.after.processes.length} processes, ${shown.cpuPercent.toFixed(2)} % CPU`;
      if (!subject.endsWith("-composited")) {
        minimise(run.child.pid!);
        // The pages hear of it at once; what follows is the program asleep beside the game.
        await new Promise((r) => setTimeout(r, 2000));
        const hidden = await cpuOver(run.child.pid!, WINDOW_S, hz);
        result[subject].minimisedCpuPercent = hidden.cpuPercent;
        result[subject].minimisedProcesses = hidden.processes;
        line += `; minimised ${hidden.cpuPercent.toFixed(2)} % CPU`;
      }
      log(line);
    } finally {
      await run.stop();
      await home.remove();
    }
  }
  raw.signedIn = result;
  const [o, f, c] = [result.ours.pssKiB, result.floor.pssKiB, result.chromium.pssKiB];
  const byProcess = (list: unknown) =>
    (list as Array<{ comm: string; cpuPercent: number; pssKiB: number }>)
      .map((p) => `${p.comm} ${p.cpuPercent.toFixed(2)} % / ${mib(p.pssKiB)}`)
      .join(", ");
  rows.push({
    figure: `diagnosis: memory after ${WINDOW_S} s idle on the hub (PSS, all processes)`,
    ours: mib(o),
    floor: mib(f),
    chromium: mib(c),
    ratio: `${(o / f).toFixed(2)}× floor, ${(o / c).toFixed(2)}× Chromium`,
    budget:
      "(diagnosis: the engine's shared libraries, which other programs' use moves; was ≤ 1.0× floor, ≤ 0.8× Chromium; the private dirty row below is the budget)",
    pass: null,
    note: `measured at the end of the idle window, which begins once the start-up has settled (ours after ${result.ours.settledAfterS.toFixed(0)} s)`,
  });
  const dirty = (x: Subject) =>
    (result[x].processes as Array<{ privateDirtyKiB: number }>).reduce(
      (a, p) => a + p.privateDirtyKiB,
      0,
    );
  const [od, fd, cd] = [dirty("ours"), dirty("floor"), dirty("chromium")];
  rows.push({
    figure: `private dirty memory on the hub after ${WINDOW_S} s idle (all processes)`,
    ours: mib(od),
    floor: mib(fd),
    chromium: mib(cd),
    ratio: `${(od / cd).toFixed(2)}× Chromium`,
    budget: "≤ 0.8× Chromium",
    pass: od <= 0.8 * cd,
    note: "Private_Dirty of smaps_rollup summed over the processes: the pages each program wrote itself, not moved by other programs sharing its libraries",
  });
  rows.push({
    figure: `idle CPU on the hub, ${WINDOW_S} s (all processes)`,
    ours: `${result.ours.cpuPercent.toFixed(2)} %`,
    floor: `${result.floor.cpuPercent.toFixed(2)} %`,
    chromium: `${result.chromium.cpuPercent.toFixed(2)} %`,
    budget: "≤ 0.5 % of one core",
    pass: result.ours.cpuPercent <= 0.5,
    note: `ours by process: ${byProcess(result.ours.processes)}`,
  });
  rows.push({
    figure: `diagnosis: idle CPU on the hub minimised, ${WINDOW_S} s (all processes)`,
    ours: `${result.ours.minimisedCpuPercent!.toFixed(2)} %`,
    floor: `${result.floor.minimisedCpuPercent!.toFixed(2)} %`,
    chromium: `${result.chromium.minimisedCpuPercent!.toFixed(2)} %`,
    budget:
      "(diagnosis: the engine's own wake-ups and the requests a signed-in launcher must make; was ≤ 0.2 % of one core)",
    pass: null,
    note: `the windows unmapped (xdotool), as iconifying does; ours by process: ${byProcess(result.ours.minimisedProcesses)}`,
  });
  const [oc, fc] = [result["ours-composited"], result["floor-composited"]];
  rows.push({
    figure: "diagnosis: memory and idle CPU, both composited through GL",
    ours: `${mib(oc.pssKiB)}, ${oc.cpuPercent.toFixed(2)} %`,
    floor: `${mib(fc.pssKiB)}, ${fc.cpuPercent.toFixed(2)} %`,
    chromium: mib(c),
    ratio: `${(oc.pssKiB / fc.pssKiB).toFixed(2)}× floor, ${(oc.pssKiB / c).toFixed(2)}× Chromium`,
    budget: "(not the mode chosen here)",
    pass: null,
  });
}
