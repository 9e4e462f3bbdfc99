// Processes of one program under test: start it in a clean home, read its lines, find every
// process it made, and read their memory and CPU time from /proc.
import { spawn, type ChildProcess } from "node:child_process";
import { mkdir, mkdtemp, readdir, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { createInterface } from "node:readline";
import { whileRunning } from "./cleanup.ts";

export interface Home {
  dir: string;
  env: NodeJS.ProcessEnv;
  remove(): Promise<void>;
}

/** A throw-away HOME with its own XDG folders, so no run sees another's profile or the user's. */
export async function freshHome(label: string): Promise<Home> {
  const dir = await mkdtemp(path.join(tmpdir(), `tarnwick-bench-${label}-`));
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    HOME: dir,
    XDG_CONFIG_HOME: path.join(dir, ".config"),
    XDG_DATA_HOME: path.join(dir, ".local/share"),
    XDG_CACHE_HOME: path.join(dir, ".cache"),
    XDG_STATE_HOME: path.join(dir, ".local/state"),
    XDG_RUNTIME_DIR: path.join(dir, "run"),
  };
  // A session bus of the caller's would let the programs reach services outside the run.
  delete env.DBUS_SESSION_BUS_ADDRESS;
  await mkdir(env.XDG_RUNTIME_DIR!, { recursive: true, mode: 0o700 });
  return { dir, env, remove: () => rm(dir, { recursive: true, force: true, maxRetries: 3 }) };
}

export interface Running {
  child: ChildProcess;
  startedAt: number;
  /** Resolves with the time (performance.now()) the first line matching `pattern` arrived. */
  waitLine(pattern: RegExp, timeoutMs: number): Promise<{ at: number; match: RegExpMatchArray }>;
  output(): string;
  /** Every line so far (stdout and stderr as they arrived). */
  lines(): readonly string[];
  stop(): Promise<void>;
}

/** Starts a program as the leader of its own session, so all it spawns can be found and ended. */
export function start(command: string, args: string[], env: NodeJS.ProcessEnv): Running {
  const startedAt = performance.now();
  const child = spawn(command, args, { env, detached: true, stdio: ["ignore", "pipe", "pipe"] });
  // Its whole session, should the run end without stopping it.
  const forget = whileRunning(() => process.kill(-child.pid!, "SIGKILL"));
  const lines: string[] = [];
  const watchers: Array<{
    pattern: RegExp;
    resolve(v: { at: number; match: RegExpMatchArray }): void;
  }> = [];
  const onLine = (line: string) => {
    const at = performance.now();
    if (lines.length < 100000) lines.push(line);
    for (const w of [...watchers]) {
      const match = line.match(w.pattern);
      if (match) {
        watchers.splice(watchers.indexOf(w), 1);
        w.resolve({ at, match });
      }
    }
  };
  createInterface({ input: child.stdout! }).on("line", onLine);
  createInterface({ input: child.stderr! }).on("line", onLine);
  let exited = false;
  // A program that could not be started (its file being rebuilt, say) never exits: it ends here.
  const exit = new Promise<void>((resolve) => {
    child.once("exit", () => ((exited = true), resolve()));
    child.once("exit", forget);
    child.once("error", (error) => {
      lines.push(`${command}: ${error.message}`);
      exited = true;
      resolve();
    });
  });
  return {
    child,
    startedAt,
    output: () => lines.join("\n"),
    lines: () => lines,
    waitLine(pattern, timeoutMs) {
      for (const line of lines) {
        const match = line.match(pattern);
        if (match) return Promise.reject(new Error(`line already seen before waiting: ${line}`));
      }
      return new Promise((resolve, reject) => {
        const timer = setTimeout(
          () =>
            reject(
              new Error(
                `${command}: no line matching ${pattern} within ${timeoutMs} ms\n${lines.slice(-40).join("\n")}`,
              ),
            ),
          timeoutMs,
        );
        watchers.push({ pattern, resolve: (v) => (clearTimeout(timer), resolve(v)) });
        void exit.then(() => {
          clearTimeout(timer);
          reject(
            new Error(
              `${command} ended before a line matching ${pattern}\n${lines.slice(-40).join("\n")}`,
            ),
          );
        });
      });
    },
    async stop() {
      const tree = await processTree(child.pid!);
      const signal = (sig: NodeJS.Signals) => {
        try {
          process.kill(-child.pid!, sig);
        } catch {
          // Already gone.
        }
        for (const pid of tree) {
          try {
            process.kill(pid, sig);
          } catch {
            // Already gone.
          }
        }
      };
      signal("SIGTERM");
      const killer = setTimeout(() => signal("SIGKILL"), 5000);
      if (!exited) await exit;
      clearTimeout(killer);
      // Helpers of the program (web processes, zygotes) end with it; wait until none is left.
      for (let i = 0; i < 500; i++) {
        const left = (await Promise.all(tree.map(alive))).some(Boolean);
        if (!left) break;
        if (i === 100) signal("SIGKILL");
        await new Promise((r) => setTimeout(r, 10));
      }
    },
  };
}

async function alive(pid: number): Promise<boolean> {
  try {
    const stat = await readFile(`/proc/${pid}/stat`, "utf8");
    return !/\) [ZX] /.test(stat);
  } catch {
    return false;
  }
}

interface Stat {
  pid: number;
  ppid: number;
  sid: number;
  ticks: number;
  comm: string;
}

async function readStat(pid: number): Promise<Stat | null> {
  try {
    const text = await readFile(`/proc/${pid}/stat`, "utf8");
    const close = text.lastIndexOf(")");
    const comm = text.slice(text.indexOf("(") + 1, close);
    const f = text.slice(close + 2).split(" ");
    // Fields after the name: state ppid pgrp session ... utime(12) stime(13).
    return {
      pid,
      ppid: Number(f[1]),
      sid: Number(f[3]),
      ticks: Number(f[11]) + Number(f[12]),
      comm,
    };
  } catch {
    return null;
  }
}

async function allStats(): Promise<Stat[]> {
  const pids = (await readdir("/proc")).filter((n) => /^\d+$/.test(n)).map(Number);
  return (await Promise.all(pids.map(readStat))).filter((s): s is Stat => s !== null);
}

/** The program and every process it made: its descendants and the rest of its session. */
export async function processTree(root: number): Promise<number[]> {
  const stats = await allStats();
  const found = new Set<number>([root]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const s of stats) {
      if (!found.has(s.pid) && (found.has(s.ppid) || s.sid === root)) {
        found.add(s.pid);
        grew = true;
      }
    }
  }
  return stats.filter((s) => found.has(s.pid)).map((s) => s.pid);
}

/** The smaps_rollup (and status) fields a sample keeps, in KiB. */
const MEMORY_FIELDS = {
  pssKiB: "Pss",
  /** Memory of the program's own (heap, JS, decoded pictures): unlike PSS, not moved by other programs sharing its libraries. */
  anonKiB: "Anonymous",
  /** Pages only this process has written: what a leak grows. */
  privateDirtyKiB: "Private_Dirty",
  /** PSS split by what backs it: anonymous memory, mapped files (libraries, fonts, caches), shared memory (buffers between processes). */
  pssAnonKiB: "Pss_Anon",
  pssFileKiB: "Pss_File",
  pssShmemKiB: "Pss_Shmem",
  /** Resident pages of mapped files at their full size (from /proc/<pid>/status): unlike their PSS, not moved by other programs. */
  rssFileKiB: "RssFile",
} as const;
type Memory = Record<keyof typeof MEMORY_FIELDS, number>;
const MEMORY_KEYS = Object.keys(MEMORY_FIELDS) as Array<keyof Memory>;

/**
 * What growth is measured on: the anonymous and shared-memory PSS plus the mapped files' resident
 * pages at full size. PSS gives a process a share of each file page by how many processes on the
 * machine map it, so other programs starting and ending move it; here a page the program maps more
 * counts whole (at least its PSS share) and a share others take or give up does not count.
 */
export const heldKiB = (m: Memory) => m.pssAnonKiB + m.pssShmemKiB + m.rssFileKiB;

export interface Sample extends Memory {
  ticks: number;
  processes: Array<Memory & { pid: number; comm: string; ticks: number }>;
}

/** Memory (smaps_rollup) and CPU ticks of every process of the program, now. */
export async function sample(root: number): Promise<Sample> {
  const pids = await processTree(root);
  const processes: Sample["processes"] = [];
  let ticks = 0;
  for (const pid of pids) {
    const stat = await readStat(pid);
    if (!stat) continue;
    ticks += stat.ticks;
    const memory = Object.fromEntries(MEMORY_KEYS.map((k) => [k, 0])) as Memory;
    try {
      const fields =
        (await readFile(`/proc/${pid}/smaps_rollup`, "utf8")) +
        (await readFile(`/proc/${pid}/status`, "utf8"));
      for (const key of MEMORY_KEYS) {
        memory[key] = Number(
          fields.match(new RegExp(`^${MEMORY_FIELDS[key]}:\\s+(\\d+) kB`, "m"))?.[1] ?? 0,
        );
      }
    } catch {
      // Ended between the listing and the read.
    }
    processes.push({ pid, comm: stat.comm, ticks: stat.ticks, ...memory });
  }
  const totals = Object.fromEntries(
    MEMORY_KEYS.map((k) => [k, processes.reduce((a, p) => a + p[k], 0)]),
  ) as Memory;
  return { ...totals, ticks, processes };
}

export async function waitFor<T>(
  what: string,
  probe: () => Promise<T | undefined | null | false>,
  timeoutMs = 60000,
  everyMs = 50,
): Promise<T> {
  const end = performance.now() + timeoutMs;
  for (;;) {
    const value = await probe().catch(() => undefined);
    if (value) return value;
    if (performance.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, everyMs));
  }
}
