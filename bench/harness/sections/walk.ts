// Memory on the hub after walking every screen once, and the engine's idle floor under the page.
import { execFileSync } from "node:child_process";
import {
  HOST,
  QUICK,
  WINDOW_S,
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
import { compare, snapshot, total } from "../mappings.ts";
import { heldKiB, processTree, sample } from "../proc.ts";
import { HeapLog } from "../soak.ts";
import { openSession, type Session } from "../webdriver.ts";

const WALK_SCRIPT = `
const done = arguments[arguments.length - 1];
const [dwellMs] = arguments;
(async () => {
  const wait = (ms) => new Promise((r) => setTimeout(r, ms));
  const until = async (what, test) => {
    for (let i = 0; i < 300; i++) { if (test()) return; await wait(100); }
    throw new Error("the walk never reached " + what);
  };
  const navButtons = () => [...document.querySelectorAll("[data-testid=sidebar] nav button")];
  const visited = [];
  try {
    const count = navButtons().length;
    for (let i = 1; i <= count; i++) {
      const index = i % count;
      const label = navButtons()[index].textContent.trim();
      navButtons()[index].click();
      await until(label, () => navButtons()[index]?.getAttribute("aria-current") === "page");
      if (index !== 0) { visited.push(label); await wait(dwellMs); }
      if (i === count - 1) {
        document.querySelector('[data-testid=sidebar] button[aria-label="Paramètres"]').click();
        await until("the settings", () => !navButtons().some((b) => b.getAttribute("aria-current") === "page"));
        visited.push("Paramètres");
        await wait(dwellMs);
      }
    }
    done({ visited });
  } catch (e) {
    done({ error: String(e && e.stack || e) });
  }
})();
`;

export async function measureWalk(env: Env) {
  log(
    "memory on the hub after walking every screen once, against the same window fresh on the hub",
  );
  const home = await signedInHome("walk", env);
  // The collector's log: the page's live JS heap fresh and after, beside the processes' memory.
  home.env.JSC_logGC = "1";
  const session = await openSession(HOST, home.env);
  const heap = new HeapLog();
  const liveHeap = () => (heap.read(session.lines()), heap.liveKiB());
  try {
    await hubAtRest(session);
    const hz = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).trim());
    const fresh = await cpuOver(session.pid, WINDOW_S, hz);
    const freshFiles = await snapshot(await processTree(session.pid));
    const freshHeap = liveHeap();
    const walked = await session.executeAsync<{ visited: string[]; error?: string }>(WALK_SCRIPT, [
      QUICK ? 2000 : 4000,
    ]);
    if (walked.error) throw new Error(walked.error);
    const peak = await sample(session.pid);
    // Back on the hub: what it holds once the screens left have had their time to go.
    const after = await cpuOver(session.pid, WINDOW_S, hz);
    const files = total(
      compare(freshFiles, await snapshot(await processTree(session.pid))),
      "file",
    );
    const afterHeap = liveHeap();
    const heapText = (kib: number | null) => (kib === null ? "unknown" : mib(kib));
    const web = (x: { processes: Array<{ comm: string; pssKiB: number }> }) =>
      x.processes
        .filter((p) => p.comm.startsWith("WebKitWebProces"))
        .reduce((a, p) => a + p.pssKiB, 0);
    raw.walk = {
      visited: walked.visited,
      freshKiB: fresh.after.pssKiB,
      peakKiB: peak.pssKiB,
      afterKiB: after.after.pssKiB,
      fresh: fresh.processes,
      after: after.processes,
    };
    const sampled = after.after.pssKiB / fresh.after.pssKiB;
    const grown = heldKiB(after.after) - heldKiB(fresh.after);
    const ratio = (fresh.after.pssKiB + grown) / fresh.after.pssKiB;
    rows.push({
      figure: `memory on the hub ${WINDOW_S} s after walking every screen once (PSS, all processes)`,
      ours: mib(after.after.pssKiB),
      floor: `fresh ${mib(fresh.after.pssKiB)}`,
      ratio: `${sampled.toFixed(2)}× fresh`,
      budget: "≤ 1.25× fresh on the hub",
      pass: sampled <= 1.25,
      note: `under WebDriver (both figures include the driver); visited ${walked.visited.join(", ")}; ${mib(peak.pssKiB)} on arriving back; the web process ${mib(web(fresh.after))} fresh, ${mib(web(after.after))} after; private dirty ${mib(fresh.after.privateDirtyKiB)} → ${mib(after.after.privateDirtyKiB)} (${(after.after.privateDirtyKiB / fresh.after.privateDirtyKiB).toFixed(2)}×); mapped files (smaps by path, the pages the processes wrote left out) PSS ${mib(files.before.pssKiB - files.before.anonymousKiB)} → ${mib(files.after.pssKiB - files.after.anonymousKiB)}, Rss ${mib(files.before.rssKiB - files.before.anonymousKiB)} → ${mib(files.after.rssKiB - files.after.anonymousKiB)}; the page's live JS heap after its last full collection ${heapText(freshHeap)} → ${heapText(afterHeap)}`,
    });
    rows.push({
      figure: `diagnosis: memory on the hub after the walk, mapped files by their resident pages`,
      ours: mib(fresh.after.pssKiB + grown),
      floor: `fresh ${mib(fresh.after.pssKiB)}`,
      ratio: `${ratio.toFixed(2)}× fresh`,
      budget: "(beside the PSS row, not in its place)",
      pass: null,
      note: `the fresh PSS plus the growth of the anonymous and shared-memory PSS and of the mapped files' resident pages (RssFile of every process, at full size: ${mib(fresh.after.rssFileKiB)} → ${mib(after.after.rssFileKiB)}): a file page the launcher maps more counts whole, a share other programs on the machine take or give up does not`,
    });
    await measureStoppedPage(session, hz);
  } finally {
    await session.close();
    await home.remove();
  }
}

// Stops every clock the page has (timers, frame callbacks, animations, videos) and keeps it from
// starting new ones: what is left is WebKit and GTK holding this page, with its streams open.
const STOP_PAGE_CLOCKS = `
  const last = setTimeout(() => {}, 0);
  for (let id = 0; id <= last + 1000; id++) { clearTimeout(id); clearInterval(id); }
  window.setTimeout = window.setInterval = window.requestAnimationFrame = window.requestIdleCallback = () => 0;
  for (const a of document.getAnimations()) a.pause();
  for (const v of document.querySelectorAll("video")) v.pause();
  return last;`;

/**
 * Idle CPU of the launcher's own page with its clocks stopped, shown and then minimised: splits
 * the idle figures into the page's work and the engine's floor under this page, and records what
 * the page is told when its window is unmapped.
 */
export async function measureStoppedPage(session: Session, hz: number) {
  const host = (await sample(session.pid)).processes.find((p) => p.comm === "tarnwick");
  if (!host) throw new Error("no launcher process under the WebDriver session");
  const engine = (x: Awaited<ReturnType<typeof cpuOver>>) =>
    x.processes.filter((p) => p.comm !== "WebKitWebDriver").reduce((a, p) => a + p.cpuPercent, 0);
  await session.execute(STOP_PAGE_CLOCKS);
  log("  the page's clocks stopped: the hub shown, then minimised");
  const shown = await cpuOver(session.pid, WINDOW_S, hz);
  minimise(host.pid);
  await new Promise((r) => setTimeout(r, 2000));
  const visibility = await session.execute<string>("return document.visibilityState;");
  const hidden = await cpuOver(session.pid, WINDOW_S, hz);
  raw.stoppedPage = { shown: shown.processes, hidden: hidden.processes, visibility };
  const byProcess = (x: Awaited<ReturnType<typeof cpuOver>>) =>
    x.processes.map((p) => `${p.comm} ${p.cpuPercent.toFixed(2)} %`).join(", ");
  rows.push({
    figure: `diagnosis: idle CPU on the hub with the page's clocks stopped, ${WINDOW_S} s (shown, minimised)`,
    ours: `${engine(shown).toFixed(2)} %, ${engine(hidden).toFixed(2)} %`,
    budget: "(against the idle rows: the engine's share)",
    pass: null,
    note: `under WebDriver after the walk, its driver left out; every timer, frame callback, animation and video of the page stopped, its streams still open; minimised, the page reports visibilityState "${visibility}". Shown: ${byProcess(shown)}; minimised: ${byProcess(hidden)}`,
  });
}
