// window.api round trips and main-loop stalls, in the launcher's own web view under WebDriver.
import {
  HOST,
  ROUND_TRIPS,
  hubAtRest,
  log,
  median,
  ms,
  quantile,
  raw,
  rows,
  signedInHome,
  type Env,
} from "../bench.ts";
import { openSession } from "../webdriver.ts";

// straight on the channel and takes its reply before the bridge sees it (the bare round trip);
// `restore()` gives the bridge its receiver back.
const BARE_CHANNEL = `
  const previous = window.__tarnwickReceive;
  const waiting = new Map();
  window.__tarnwickReceive = (m) => {
    const w = m && waiting.get(m.id);
    if (w) { waiting.delete(m.id); w(m); return; }
    return previous(m);
  };
  const restore = () => { window.__tarnwickReceive = previous; };
  let next = 1e9;
  const version = () => new Promise((resolve) => {
    const id = next++;
    waiting.set(id, resolve);
    window.dispatchEvent(new CustomEvent("tarnwick-request", { detail: JSON.stringify({ id, cmd: "app_get_version", args: {} }) }));
  });
`;

// Runs in the launcher's page. window.api adds the bridge's own layer to the bare round trip.
const BRIDGE_SCRIPT = `
const done = arguments[arguments.length - 1];
const [count, batch] = arguments;
(async () => {
${BARE_CHANNEL}
  const api = () => window.api.app.getVersion();
  // performance.now() is coarse in WebKit, so each sample is the mean of a batch of calls.
  const timeBatch = async (f) => { const t = performance.now(); for (let i = 0; i < batch; i++) await f(); return (performance.now() - t) / batch; };
  try {
    for (let i = 0; i < 50; i++) { await version(); await api(); }
    const bareTimes = [], apiTimes = [];
    for (let i = 0; i < count; i++) {
      if (i % 2) { bareTimes.push(await timeBatch(version)); apiTimes.push(await timeBatch(api)); }
      else { apiTimes.push(await timeBatch(api)); bareTimes.push(await timeBatch(version)); }
    }
    done({ bareTimes, apiTimes });
  } catch (e) {
    done({ error: String(e && e.stack || e) });
  } finally {
    restore();
  }
})();
`;

// While the page waits on `work`, pings app_get_version back to back: the host's main thread
// answers it, so a ping that waits is a main loop (or page) that stalls.
const STALL_SCRIPT = `
const done = arguments[arguments.length - 1];
const [mode] = arguments;
(async () => {
${BARE_CHANNEL}
  const work = mode === "busy"
    ? () => Promise.all(Array.from({ length: 20 }, () => window.api.game.isNanosWorldRunning()))
    : () => new Promise((resolve) => setTimeout(resolve, 250));
  try {
    let settled = false, longest = 0, pings = 0;
    const t0 = performance.now();
    const all = work().then(() => { settled = true; });
    while (!settled) { const t = performance.now(); await version(); longest = Math.max(longest, performance.now() - t); pings++; }
    await all;
    done({ longest, pings, duration: performance.now() - t0 });
  } catch (e) {
    done({ error: String(e && e.stack || e) });
  } finally {
    restore();
  }
})();
`;

interface StallResult {
  longest: number;
  pings: number;
  duration: number;
  error?: string;
}

interface BridgeResult {
  bareTimes: number[];
  apiTimes: number[];
  error?: string;
}

export async function measureBridge(env: Env) {
  log(
    "window.api round trip and main-loop stalls, in the launcher's own web view through WebKitWebDriver",
  );
  const home = await signedInHome("bridge", env);
  // The host's bench-only tick: every gap of its main loop over 2 ms is written to stderr.
  home.env.TARNWICK_MAIN_LOOP_PROBE = "2";
  const session = await openSession(HOST, home.env);
  try {
    await hubAtRest(session);
    const batch = 10;
    const r = await session.executeAsync<BridgeResult>(BRIDGE_SCRIPT, [
      Math.round(ROUND_TRIPS / batch),
      batch,
    ]);
    if (r.error) throw new Error(r.error);
    raw.bridge = r;
    const [b50, b99, a50, a99] = [
      median(r.bareTimes),
      quantile(r.bareTimes, 0.99),
      median(r.apiTimes),
      quantile(r.apiTimes, 0.99),
    ];
    rows.push({
      figure: "window.api round trip (app.getVersion) p50",
      ours: ms(a50),
      floor: `bare ${ms(b50)}`,
      ratio: `${(a50 / b50).toFixed(2)}× bare`,
      budget: "≤ 2× bare round trip",
      pass: a50 <= 2 * b50,
      note: `per call, from batches of ${batch} sequential calls; "bare" posts the same command text on the same web view's channel`,
    });
    rows.push({
      figure: "window.api round trip (app.getVersion) p99",
      ours: ms(a99),
      floor: `bare ${ms(b99)}`,
      ratio: `${(a99 / b99).toFixed(2)}× bare`,
      budget: "≤ 2× bare round trip",
      pass: a99 <= 2 * b99,
    });
    const gaps = (from: number) =>
      session
        .lines()
        .slice(from)
        .map((l) => Number(l.match(/main loop gap ([\d.]+) ms/)?.[1] ?? 0));
    const rounds: Array<{ mode: string; ping: number; loop: number; duration: number }> = [];
    for (let round = 0; round < 5; round++) {
      for (const mode of ["idle", "busy"]) {
        const from = session.lines().length;
        const x = await session.executeAsync<StallResult>(STALL_SCRIPT, [mode]);
        if (x.error) throw new Error(x.error);
        // The driver hands the host's stderr on as it comes; the last gap may trail the reply.
        await new Promise((resolve) => setTimeout(resolve, 50));
        rounds.push({
          mode,
          ping: x.longest,
          loop: Math.max(0, ...gaps(from)),
          duration: x.duration,
        });
      }
    }
    raw.stall = rounds;
    const worst = (mode: string, key: "ping" | "loop") =>
      Math.max(...rounds.filter((x) => x.mode === mode).map((x) => x[key]));
    const probed = session.lines().some((l) => l.includes("main loop probe on"));
    rows.push({
      figure: "longest main-loop stall, 20 is_nanos_world_running",
      ours: probed ? ms(Math.max(worst("busy", "loop"), 2)) : "n/a",
      floor: `idle ${ms(Math.max(worst("idle", "loop"), 2))}`,
      budget: "≤ 16 ms",
      pass: probed ? worst("busy", "loop") <= 16 : null,
      note: `the host's main loop ticking every 1 ms (TARNWICK_MAIN_LOOP_PROBE; gaps under 2 ms not reported), 5 rounds of 20 calls (${ms(median(rounds.filter((x) => x.mode === "busy").map((x) => x.duration)))} each, median); longest app_get_version round trip seen from the page meanwhile: ${ms(worst("busy", "ping"))} (idle: ${ms(worst("idle", "ping"))})`,
    });
  } finally {
    await session.close();
    await home.remove();
  }
}

// Walks every screen of the sidebar and the settings page, a few seconds each as a player would
