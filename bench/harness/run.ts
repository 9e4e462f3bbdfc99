// The launcher's benchmark: every figure measured in one run, side by side with its baselines,
// printed as one table (and written to <out>/results.json and <out>/table.md).
//
//   node bench/harness/run.ts --root R --host EXE --floor EXE --update EXE --packages DIR --out DIR
//   BENCH_QUICK=1   fewer starts and 15 s windows instead of 60 s, for iterating
//   BENCH_ONLY=start,player,memory,walk,game,soak,size,bridge,update   run only some sections
//   BENCH_BEFORE_HOST=EXE   another build of the launcher (an earlier commit's): its strip of a
//                           start is filmed beside this build's
//   SOAK_MINUTES=N  length of the soak section (5 unless set; `make soak` runs 30)
//
// Each section is a file of its own under sections/; what they share is in bench.ts.
import { mkdir, readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import {
  ACCOUNT,
  API_PORT,
  ONLY,
  OUT,
  QUICK,
  ROOT,
  detectMode,
  log,
  raw,
  rows,
  setCacheRoot,
  type Env,
} from "./bench.ts";
import { installCleanup } from "./cleanup.ts";
import { freshHome } from "./proc.ts";
import { measureBridge } from "./sections/bridge.ts";
import { measureGame } from "./sections/game.ts";
import { measureSignedIn } from "./sections/memory.ts";
import { measurePlayer } from "./sections/player.ts";
import { measureSize } from "./sections/size.ts";
import { measureSoak } from "./sections/soak.ts";
import { measureStart } from "./sections/start.ts";
import { measureUpdate } from "./sections/update.ts";
import { measureWalk } from "./sections/walk.ts";
import { buildBrowserInterface, serveFolder, startDevApi, type Served } from "./servers.ts";

function table(): string {
  const head = ["figure", "ours", "floor / baseline", "Chromium", "ratio", "budget", "result"];
  const body = rows.map((r) => [
    r.figure,
    r.ours,
    r.floor ?? "",
    r.chromium ?? "",
    r.ratio ?? "",
    r.budget,
    r.pass === null ? "" : r.pass ? "pass" : "FAIL",
  ]);
  const lines = [head, head.map(() => "---"), ...body].map((cells) => `| ${cells.join(" | ")} |`);
  const notes = rows.filter((r) => r.note).map((r) => `- ${r.figure}: ${r.note}`);
  return [...lines, "", ...notes].join("\n");
}

async function main() {
  await mkdir(OUT, { recursive: true });
  const began = new Date();
  const services = await freshHome("services");
  setCacheRoot(path.join(services.dir, "machine-caches"));
  let api: Awaited<ReturnType<typeof startDevApi>> | null = null;
  let ui: Served | null = null;
  try {
    const env: Env = { api: "", ui: null as never, token: "" };
    if (["start", "player", "memory", "walk", "game", "soak", "bridge"].some((x) => ONLY.has(x))) {
      api = await startDevApi(ROOT, API_PORT, services.env);
      env.api = api.origin;
      const login = await fetch(`${api.origin}/api/auth/login`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify(ACCOUNT),
      });
      env.token = ((await login.json()) as { token: string }).token;
      if (!env.token) throw new Error("the stand-in API gave no token");
      const uiDir = path.join(services.dir, "ui-browser");
      log("building the interface with the browser stand-in for Chromium");
      await buildBrowserInterface(ROOT, uiDir, api.origin, services.env);
      const signedIn = `<!doctype html><meta charset="utf-8"><script>
localStorage.setItem("tarnwick-standin:store:authToken", ${JSON.stringify(JSON.stringify(env.token))});
location.replace("/index.html");</script>`;
      ui = await serveFolder(uiDir, { pages: { "/__bench_signed_in.html": () => signedIn } });
      env.ui = ui;
    }
    // A section that fails (having stopped what it started) is a row of the table; the others
    // still run, so one fault does not lose a whole run's figures.
    const section = async (name: string, measure: () => Promise<void>) => {
      if (!ONLY.has(name)) return;
      try {
        await measure();
      } catch (error) {
        log(`the ${name} section failed: ${error instanceof Error ? error.stack : error}`);
        rows.push({
          figure: `the ${name} section`,
          ours: "failed",
          budget: "runs to its end",
          pass: false,
          note: String(error instanceof Error ? error.message : error).split("\n")[0],
        });
      }
    };
    await section("size", measureSize);
    await section("start", () => measureStart(env));
    await section("player", () => measurePlayer(env));
    await section("memory", () => detectMode(env));
    await section("bridge", () => measureBridge(env));
    await section("memory", () => measureSignedIn(env));
    await section("walk", () => measureWalk(env));
    await section("game", () => measureGame(env));
    await section("soak", () => measureSoak(env));
    await section("update", measureUpdate);
  } finally {
    await ui?.close();
    await api?.stop();
    await services.remove();
  }
  const cpu =
    (await readFile("/proc/cpuinfo", "utf8")).match(/model name\s*:\s*(.*)/)?.[1] ?? "unknown CPU";
  const header = `Run ${began.toISOString()} on ${cpu}, ${QUICK ? "BENCH_QUICK=1 (short windows)" : "full windows"}, under Xvfb.`;
  const text = `${header}\n\n${table()}\n`;
  await writeFile(path.join(OUT, "table.md"), text);
  await writeFile(
    path.join(OUT, "results.json"),
    JSON.stringify({ began, quick: QUICK, rows, raw }, null, 2),
  );
  process.stdout.write(`\n${text}\n`);
  const failed = rows.filter((r) => r.pass === false).length;
  process.stdout.write(
    failed
      ? `bench: ${failed} figure(s) over budget (see above)\n`
      : "bench: every figure within budget\n",
  );
}

installCleanup(log);
main().catch((error) => {
  process.stderr.write(`bench: ${error instanceof Error ? error.stack : error}\n`);
  process.exit(1);
});
