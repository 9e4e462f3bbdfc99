// What backs a program's memory, file by file: /proc/<pid>/smaps of every process summed per
// mapped path, and the difference between two such snapshots. PSS of a file page moves when other
// programs map or drop it, or when the kernel evicts it and it is read back; its Rss only moves
// with what the program itself holds, so the two side by side tell those apart.
import { readFile } from "node:fs/promises";

const FIELDS = {
  rssKiB: "Rss",
  pssKiB: "Pss",
  sharedCleanKiB: "Shared_Clean",
  sharedDirtyKiB: "Shared_Dirty",
  privateCleanKiB: "Private_Clean",
  privateDirtyKiB: "Private_Dirty",
  /** Pages of the mapping the process wrote (copy-on-write pages of a library's data, say): not the file's. */
  anonymousKiB: "Anonymous",
} as const;
export type MappingMemory = Record<keyof typeof FIELDS, number>;
const KEYS = Object.keys(FIELDS) as Array<keyof MappingMemory>;
const BY_NAME = new Map<string, keyof MappingMemory>(KEYS.map((k) => [FIELDS[k], k]));
const zero = (): MappingMemory =>
  Object.fromEntries(KEYS.map((k) => [k, 0])) as unknown as MappingMemory;

/** Per mapped path, the memory of every mapping of it, summed. Anonymous mappings are "[anon]". */
export type Mappings = Map<string, MappingMemory>;

/** Adds one smaps text (a process's) to `into`, by path. */
export function addSmaps(text: string, into: Mappings = new Map()): Mappings {
  let current: MappingMemory | null = null;
  for (const line of text.split("\n")) {
    const header = line.match(/^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$/);
    if (header) {
      const name = header[1].trim() || "[anon]";
      current = into.get(name) ?? zero();
      into.set(name, current);
      continue;
    }
    const field = line.match(/^(\w+):\s+(\d+) kB$/);
    const key = field && BY_NAME.get(field[1]);
    if (current && key) current[key] += Number(field[2]);
  }
  return into;
}

/** Every process's smaps, summed by path (processes that ended meanwhile are left out). */
export async function snapshot(pids: readonly number[]): Promise<Mappings> {
  const all: Mappings = new Map();
  for (const pid of pids) {
    const text = await readFile(`/proc/${pid}/smaps`, "utf8").catch(() => "");
    addSmaps(text, all);
  }
  return all;
}

/** What a mapped path is: the program's own memory, memory shared between processes, or a file. */
export function kindOf(name: string): "anonymous" | "shared memory" | "file" {
  if (name.startsWith("/memfd:") || name.startsWith("/dev/shm/") || name.startsWith("/SYSV"))
    return "shared memory";
  return name.startsWith("/") ? "file" : "anonymous";
}

export interface MappingChange {
  name: string;
  before: MappingMemory;
  after: MappingMemory;
}

/** Every path in either snapshot with its memory before and after, the largest PSS change first. */
export function compare(before: Mappings, after: Mappings): MappingChange[] {
  const names = new Set([...before.keys(), ...after.keys()]);
  return [...names]
    .map((name) => ({
      name,
      before: before.get(name) ?? zero(),
      after: after.get(name) ?? zero(),
    }))
    .sort(
      (x, y) =>
        Math.abs(y.after.pssKiB - y.before.pssKiB) - Math.abs(x.after.pssKiB - x.before.pssKiB),
    );
}

/** The changes of one kind summed: its memory before and after. */
export function total(changes: readonly MappingChange[], kind: ReturnType<typeof kindOf>) {
  const before = zero();
  const after = zero();
  for (const c of changes.filter((x) => kindOf(x.name) === kind)) {
    for (const k of KEYS) {
      before[k] += c.before[k];
      after[k] += c.after[k];
    }
  }
  return { before, after };
}
