// The launcher left open while the game runs after Play: CPU and memory, shown and minimised.
import { execFileSync } from "node:child_process";
import { mkdir, readFile, stat, writeFile } from "node:fs/promises";
import path from "node:path";
import {
  ACCOUNT,
  HOST,
  QUICK,
  cpuOver,
  hubAtRest,
  log,
  mib,
  minimise,
  raw,
  rows,
  signedInHome,
  type Env,
} from "../bench.ts";
import { sample } from "../proc.ts";
import { openSession } from "../webdriver.ts";

// The stand-in game: records how it was started, then runs until it is ended, under the image
// name the launcher looks for (a shell script keeps its own name; `exec sleep` would not).
const STANDIN_GAME = `#!/bin/sh
here=$(dirname "$0")
echo $$ > "$here/pid"
{ pwd -P; for arg in "$@"; do printf '%s\\n' "$arg"; done; } > "$here/started.txt"
while :; do sleep 3600; done
`;

// The launcher lets the game run on its own, so the run ends it: its whole session (the launcher
// starts it as a session of its own, the script and its `sleep`), or the script alone.
async function endStandinGame(folder: string) {
  const pid = Number(await readFile(path.join(folder, "pid"), "utf8").catch(() => ""));
  if (!Number.isInteger(pid) || pid <= 1) return;
  for (const target of [-pid, pid]) {
    try {
      process.kill(target, "SIGKILL");
    } catch {
      // Not a group leader, or already gone: the next target, or nothing left to end.
    }
  }
}
const GAME_MINUTES = QUICK ? 1 : 5;
// Not the launcher: the driver that pressed Play, and the game it started.
const NOT_OURS = new Set(["WebKitWebDriver", "NanosWorld.exe", "sleep"]);

/**
 * The launcher left open while the game runs, after Play: shown behind the game, then minimised,
 * each for GAME_MINUTES: CPU, PSS and private dirty memory of its own processes.
 */
export async function measureGame(env: Env) {
  log(
    `while the game runs: Play on the hub, then ${GAME_MINUTES} min shown and ${GAME_MINUTES} min minimised`,
  );
  const home = await signedInHome("game", env);
  const folder = path.join(home.dir, "Games", "Nanos World");
  await mkdir(folder, { recursive: true });
  await writeFile(path.join(folder, "NanosWorld.exe"), STANDIN_GAME, { mode: 0o755 });
  const settings = path.join(home.env.XDG_CONFIG_HOME!, "com.ostrelyn.launcher", "settings.json");
  await writeFile(settings, JSON.stringify({ authToken: env.token, gamePath: folder }));
  const session = await openSession(HOST, home.env);
  try {
    await hubAtRest(session);
    const until = async (what: string, script: string) => {
      const deadline = performance.now() + 60000;
      while (!(await session.execute<boolean>(script))) {
        if (performance.now() > deadline) throw new Error(`the launcher never showed ${what}`);
        await new Promise((r) => setTimeout(r, 200));
      }
    };
    await until(
      "Play enabled",
      `const b = document.querySelector("[data-testid=play-button]"); return !!b && !b.disabled;`,
    );
    await session.execute(`document.querySelector("[data-testid=play-button]").click();`);
    const started = path.join(folder, "started.txt");
    const deadline = performance.now() + 60000;
    for (;;) {
      if (
        await stat(started).then(
          () => true,
          () => false,
        )
      )
        break;
      if (performance.now() > deadline) throw new Error("the stand-in game was never started");
      await fetch(`${env.api}/__dev/queue/admit`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ serverId: "srv_tarnwick_main", user: ACCOUNT.email }),
      }).catch(() => undefined);
      await new Promise((r) => setTimeout(r, 1000));
    }
    await until(
      "the hub back after the game started",
      `return !document.querySelector("[data-testid=queue-panel]");`,
    );
    const hz = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).trim());
    const ours = (x: Awaited<ReturnType<typeof cpuOver>>) => {
      const mine = x.processes.filter((p) => !NOT_OURS.has(p.comm));
      const sum = (k: "cpuPercent" | "pssKiB" | "privateDirtyKiB") =>
        mine.reduce((a, p) => a + p[k], 0);
      return { cpu: sum("cpuPercent"), pss: sum("pssKiB"), dirty: sum("privateDirtyKiB"), mine };
    };
    const shown = ours(await cpuOver(session.pid, GAME_MINUTES * 60, hz));
    // The kernel keeps the first 15 bytes of a program's name.
    const name = path.basename(HOST).slice(0, 15);
    const host = (await sample(session.pid)).processes.find((p) => p.comm === name);
    if (!host) throw new Error("no launcher process under the WebDriver session");
    minimise(host.pid);
    await new Promise((r) => setTimeout(r, 2000));
    const hidden = ours(await cpuOver(session.pid, GAME_MINUTES * 60, hz));
    raw.game = { shown: shown.mine, hidden: hidden.mine };
    const byProcess = (x: typeof shown) =>
      x.mine.map((p) => `${p.comm} ${p.cpuPercent.toFixed(2)} %`).join(", ");
    const span = `${GAME_MINUTES} min`;
    rows.push({
      figure: `while the game runs: idle CPU, the launcher shown behind it / minimised, ${span} each`,
      ours: `${shown.cpu.toFixed(2)} % / ${hidden.cpu.toFixed(2)} %`,
      budget: "≤ 0.3 % / ≤ 0.15 % of one core",
      pass: shown.cpu <= 0.3 && hidden.cpu <= 0.15,
      note: `after Play on the hub, the stand-in game admitted from the queue and started (it runs in a session of its own, outside the launcher's processes); the launcher's processes only (its WebDriver and the game left out). Shown: ${byProcess(shown)}; minimised: ${byProcess(hidden)}`,
    });
    rows.push({
      figure: `while the game runs: PSS and private dirty memory, shown / minimised, after ${span} each`,
      ours: `${mib(shown.pss)}, ${mib(shown.dirty)} / ${mib(hidden.pss)}, ${mib(hidden.dirty)}`,
      budget: "(beside the hub's memory rows)",
      pass: null,
      note: "sampled at the end of each window (smaps_rollup of every process of the launcher)",
    });
  } finally {
    await session.close();
    await endStandinGame(folder);
    await home.remove();
  }
}
