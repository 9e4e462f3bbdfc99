import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { createBrowserTransport } from "./browser_transport";

const generator = join(import.meta.dirname, "../../../src/bridge/generate_contract.mjs");
const checkedIn = join(import.meta.dirname, "commands.generated.ts");

describe("the command contract", () => {
  it("is what the generator makes of src/bridge/commands.json", () => {
    const dir = mkdtempSync(join(tmpdir(), "tarnwick-contract-"));
    try {
      const fresh = join(dir, "commands.generated.ts");
      execFileSync(process.execPath, [generator, "--ts", fresh]);
      expect(
        readFileSync(checkedIn, "utf8"),
        "commands.generated.ts is stale: run `node src/bridge/generate_contract.mjs --ts`",
      ).toBe(readFileSync(fresh, "utf8"));
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  it("is checked by the stand-in as the host checks it, before the command runs", async () => {
    const standIn = createBrowserTransport();
    const cases: Array<{ cmd: string; args: Record<string, unknown>; refusal: RegExp }> = [
      { cmd: "store_get", args: {}, refusal: /`key` for command `store_get`: missing/ },
      { cmd: "store_get", args: { key: 3 }, refusal: /`key`.*expected a string/ },
      { cmd: "store_set", args: { key: "k" }, refusal: /`value`.*missing/ },
      { cmd: "updater_install", args: { id: "7" }, refusal: /`id`.*expected a number/ },
      {
        cmd: "launch_nanos_world",
        args: { folderPath: "C:\\Games", args: ["+connect", 7] },
        refusal: /`args`.*expected an array of strings/,
      },
    ];
    for (const { cmd, args, refusal } of cases) {
      await expect(standIn.invoke(cmd, args), cmd).rejects.toMatch(refusal);
    }
    expect(standIn.controls.settings()).toEqual({});
  });
});
