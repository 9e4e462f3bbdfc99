import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { describe, it } from "node:test";

const harness = import.meta.dirname;

async function alive(pid: number) {
  try {
    return !/\) [ZX] /.test(await readFile(`/proc/${pid}/stat`, "utf8"));
  } catch {
    return false;
  }
}

// A run that starts a program (which starts one of its own) and then fails in one of the ways a
// run can: every process it started must be gone when it has exited.
const RUN = (how: string) => `
import { start } from ${JSON.stringify(path.join(harness, "proc.ts"))};
import { installCleanup } from ${JSON.stringify(path.join(harness, "cleanup.ts"))};
installCleanup(() => {});
const run = start("sh", ["-c", "sleep 300 & echo child $!; wait"], process.env);
const { match } = await run.waitLine(/^child (\\d+)/, 10000);
console.log(run.child.pid, match[1]);
${how}
`;

describe("a failed run ends what it started", () => {
  for (const [name, how] of [
    ["an unhandled rejection", "Promise.reject(new Error('lost'));"],
    ["an error that ends the run", "setTimeout(() => process.exit(1), 0);"],
    ["a signal", "process.kill(process.pid, 'SIGTERM');"],
  ]) {
    it(`after ${name}`, async () => {
      const out = spawnSync(process.execPath, ["--input-type=module", "-e", RUN(how)], {
        encoding: "utf8",
        timeout: 30000,
      });
      const pids = out.stdout.trim().split(/\s+/).map(Number);
      assert.equal(pids.length, 2, out.stderr);
      for (const pid of pids)
        assert.equal(await alive(pid), false, `process ${pid} outlived the run`);
    });
  }
});
