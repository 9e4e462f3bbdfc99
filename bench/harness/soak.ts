// Hours on the hub in minutes: the launcher signed in while the stand-in pushes the live events
// a player receives (notifications, ticket replies, credit changes, server and queue moves);
// every minute, the PSS of each of its processes and the page's JS heap.
import { readFile } from "node:fs/promises";
import { compare, snapshot, type MappingChange, type Mappings } from "./mappings.ts";
import { processTree, sample, type Running, type Sample } from "./proc.ts";

export interface SoakSample extends Omit<Sample, "ticks" | "processes"> {
  minute: number;
  /** Live JS heap after the page's last full collection, in KiB (JSC_logGC=1). */
  heapKiB: number | null;
  processes: Array<{ comm: string; pssKiB: number; privateDirtyKiB: number; pssShmemKiB: number }>;
}

/**
 * JavaScriptCore's collection log (JSC_logGC=1) on the program's output: "[GC<vm>: START M 4136kb
 * => FullCollection, ..." opens a collection and "... => 5197kb, p=... END]" closes it with the live
 * size. The page's heap is the largest VM's size after its last full collection.
 */
export class HeapLog {
  private kind = new Map<string, string>();
  private full = new Map<string, number>();
  private seen = 0;

  read(lines: readonly string[]) {
    for (; this.seen < lines.length; this.seen++) {
      const line = lines[this.seen];
      const vm = line.match(/^\[GC<(0x[0-9a-f]+)>/)?.[1];
      if (!vm) continue;
      const start = line.match(/START M \d+kb => (\w+)Collection/);
      if (start) this.kind.set(vm, start[1]);
      const end = line.match(/=> (\d+)kb, p=[^\]]*END\]/);
      if (end && this.kind.get(vm) === "Full") this.full.set(vm, Number(end[1]));
    }
  }

  liveKiB(): number | null {
    return this.full.size ? Math.max(...this.full.values()) : null;
  }
}

export interface ControlSurface {
  origin: string;
  user: string;
}

/** One of the events a player on the hub receives, in turn: the stand-in's control surface makes it. */
async function push(
  api: ControlSurface,
  n: number,
  ticketId: string | null,
  serverId: string | null,
) {
  const post = (path: string, body: unknown) =>
    fetch(`${api.origin}${path}`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(body),
    }).then((r) => {
      if (!r.ok) throw new Error(`${path}: ${r.status}`);
    });
  switch (n % 4) {
    case 0:
      return post("/__dev/notifications", {
        user: api.user,
        title: `Annonce ${n}`,
        message: `Message de la ronde ${n}.`,
      });
    case 1:
      return ticketId
        ? post(`/__dev/tickets/${ticketId}/reply`, { content: `Réponse ${n} du staff.` })
        : undefined;
    case 2:
      return post("/__dev/credits", { user: api.user, amount: 5, reason: `ronde ${n}` });
    default:
      if (!serverId) return;
      await post(`/__dev/servers/${serverId}`, { players: 20 + (n % 40) });
      return post("/__dev/queue/advance", { serverId });
  }
}

/** The machine's page reclaim, from /proc/vmstat: file pages the kernel evicted and file pages read back after an eviction. */
export interface Reclaim {
  evictedFilePages: number;
  refaultedFilePages: number;
}

async function reclaim(): Promise<Reclaim> {
  const text = await readFile("/proc/vmstat", "utf8");
  const count = (name: string) => Number(text.match(new RegExp(`^${name} (\\d+)$`, "m"))?.[1] ?? 0);
  return {
    evictedFilePages: count("pgsteal_file"),
    refaultedFilePages: count("workingset_refault_file"),
  };
}

export interface SoakResult {
  samples: SoakSample[];
  /** Each mapped path's memory at the first minute the growth is measured from and at the last. */
  mappings: { from: number; to: number; changes: MappingChange[] };
  /** The machine's reclaim counters over the same minutes. */
  reclaim: { before: Reclaim; after: Reclaim };
}

/**
 * Samples `run` each minute for `minutes`, pushing an event every `everyS` seconds meanwhile. The
 * first sample is taken at once (the launcher has settled on the hub), the others a minute apart.
 */
export async function soak(
  run: Running,
  api: ControlSurface,
  minutes: number,
  everyS = 10,
  log = (_: string) => {},
  /** The minute the growth is measured from: its smaps is kept to compare with the last one's. */
  from = 1,
): Promise<SoakResult> {
  const state = (await (await fetch(`${api.origin}/__dev/state`)).json()) as {
    accounts: Array<{ id: string; email: string }>;
    tickets: Array<{ id: string; ownerId: string }>;
    servers: Array<{ id: string }>;
  };
  const me = state.accounts.find((a) => a.email === api.user);
  const ticketId = state.tickets.find((t) => t.ownerId === me?.id)?.id ?? null;
  const serverId = state.servers[0]?.id ?? null;
  const heap = new HeapLog();
  const samples: SoakSample[] = [];
  let first: { mappings: Mappings; reclaim: Reclaim } | null = null;
  const take = async (minute: number) => {
    if (minute === from)
      first = {
        mappings: await snapshot(await processTree(run.child.pid!)),
        reclaim: await reclaim(),
      };
    const { ticks: _, processes, ...memory } = await sample(run.child.pid!);
    heap.read(run.lines());
    samples.push({
      minute,
      ...memory,
      heapKiB: heap.liveKiB(),
      processes: processes.map(({ comm, pssKiB, privateDirtyKiB, pssShmemKiB }) => ({
        comm,
        pssKiB,
        privateDirtyKiB,
        pssShmemKiB,
      })),
    });
    const last = samples[samples.length - 1];
    log(
      `  soak minute ${minute}: ${(last.pssKiB / 1024).toFixed(1)} MiB PSS (${(last.privateDirtyKiB / 1024).toFixed(1)} MiB private dirty, ${(last.pssShmemKiB / 1024).toFixed(1)} MiB shared memory, ${(last.rssFileKiB / 1024).toFixed(1)} MiB of mapped files resident), JS heap ${last.heapKiB === null ? "unknown" : `${(last.heapKiB / 1024).toFixed(1)} MiB`}`,
    );
  };
  await take(0);
  let n = 0;
  for (let minute = 1; minute <= minutes; minute++) {
    const end = performance.now() + 60000;
    while (performance.now() < end) {
      await push(api, n++, ticketId, serverId);
      await new Promise((r) =>
        setTimeout(r, Math.min(everyS * 1000, Math.max(0, end - performance.now()))),
      );
    }
    await take(minute);
  }
  const last = await snapshot(await processTree(run.child.pid!));
  const end = await reclaim();
  const start = first ?? { mappings: last, reclaim: end };
  return {
    samples,
    mappings: {
      from: Math.min(from, minutes),
      to: minutes,
      changes: compare(start.mappings, last),
    },
    reclaim: { before: start.reclaim, after: end },
  };
}
