import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
// @ts-expect-error: the generator is plain JavaScript that runs under node, without types
import { readContract } from "../../../src/bridge/generate_contract.mjs";
import { createBrowserTransport } from "./browser_transport";

const generator = join(import.meta.dirname, "../../../src/bridge/generate_contract.mjs");
const checkedIn = join(import.meta.dirname, "commands.generated.ts");
const contractFile = join(import.meta.dirname, "../../../src/bridge/commands.json");

type Contract = Record<string, unknown> & {
  commands: Array<Record<string, unknown>>;
  events: Array<Record<string, unknown>>;
  types: Record<string, Record<string, string>>;
  wire: Record<string, string>;
};
/** The real contract, changed by `edit`: each case below breaks it in one way. */
function contractWith(edit: (contract: Contract) => void): string {
  const contract = JSON.parse(readFileSync(contractFile, "utf8")) as Contract;
  edit(contract);
  return JSON.stringify(contract);
}
const command = (name: string) => (contract: Contract) =>
  contract.commands.find((c) => c.name === name)!;
const event = (name: string) => (contract: Contract) =>
  contract.events.find((e) => e.name === name)!;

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

  it("is read as it is", () => {
    expect(() => readContract(readFileSync(contractFile, "utf8"), "commands.json")).not.toThrow();
  });

  it("refuses a contract the halves could not agree on, saying where", () => {
    const cases: Array<{ fault: string; edit: (c: Contract) => void; message: RegExp }> = [
      {
        fault: "an unknown argument type",
        edit: (c) => void (command("store_get")(c).args = { key: "text" }),
        message: /argument "key" of command "store_get" has unknown type "text"/,
      },
      {
        fault: "an unknown result type",
        edit: (c) => void (command("app_get_version")(c).result = "Version"),
        message: /the result of command "app_get_version" has unknown type "Version"/,
      },
      {
        fault: "a command declared twice",
        edit: (c) => void c.commands.push({ ...command("app_get_version")(c) }),
        message: /command "app_get_version" is declared twice/,
      },
      {
        fault: "a command without a permission",
        edit: (c) => void delete command("shell_open")(c).permission,
        message: /command "shell_open" has no permission/,
      },
      {
        fault: "an unknown permission",
        edit: (c) => void (command("shell_open")(c).permission = "network"),
        message: /command "shell_open" needs unknown permission "network"/,
      },
      {
        fault: "a command without a result type",
        edit: (c) => void delete command("shell_open")(c).result,
        message: /command "shell_open" has no result type/,
      },
      {
        fault: "a command name that is not snake_case",
        edit: (c) => void (command("shell_open")(c).name = "shellOpen"),
        message: /"shellOpen" is not a command name/,
      },
      {
        fault: "two commands on one window.api member",
        edit: (c) => void (command("window_close")(c).api = "window.minimize"),
        message: /command "window_close": window.api.window.minimize is taken/,
      },
      {
        fault: "a stand-in answer of the wrong type",
        edit: (c) => void (command("app_get_version")(c).standIn = 1),
        message:
          /command "app_get_version": its stand-in answer does not match .*expected a string/,
      },
      {
        fault: "an event payload of an unknown type",
        edit: (c) => void (event("deep-link://new-url")(c).payload = "Link[]"),
        message: /the payload of event "deep-link:\/\/new-url" has unknown type "Link"/,
      },
      {
        fault: "an event payload of alternatives that are not named types",
        edit: (c) => void (event("deep-link://new-url")(c).payload = "string | number"),
        message: /alternatives must each be a named type/,
      },
      {
        fault: "an event without a payload type",
        edit: (c) => void delete event("updater-download")(c).payload,
        message: /event "updater-download" has no payload type/,
      },
      {
        fault: "an event declared twice",
        edit: (c) => void c.events.push({ ...event("updater-download")(c) }),
        message: /event "updater-download" is declared twice/,
      },
      {
        fault: "a field of an unknown type",
        edit: (c) => void (c.types.StoreEntry!.found = "bool"),
        message: /field "found" of type "StoreEntry" has unknown type "bool"/,
      },
      {
        fault: "a wire name missing",
        edit: (c) => void delete c.wire.receiveFunction,
        message: /the wire name "receiveFunction" is missing/,
      },
      {
        fault: "a wire name a script cannot use",
        edit: (c) => void (c.wire.receiveFunction = "tarnwick-receive"),
        message: /the wire name "receiveFunction" cannot be "tarnwick-receive"/,
      },
    ];
    for (const { fault, edit, message } of cases) {
      expect(() => readContract(contractWith(edit), "commands.json"), fault).toThrow(message);
    }
    expect(() => readContract("{ not json", "commands.json")).toThrow(
      /commands.json: not JSON text/,
    );
  });

  it("stops the build with the refusal and nothing else", () => {
    const dir = mkdtempSync(join(tmpdir(), "tarnwick-contract-"));
    try {
      const bad = join(dir, "commands.json");
      writeFileSync(
        bad,
        contractWith((c) => void (command("store_get")(c).args = { key: "text" })),
      );
      const run = spawnSync(process.execPath, [generator, "--check", bad], { encoding: "utf8" });
      expect(run.status).toBe(1);
      expect(run.stderr.trim()).toBe(
        `${bad}: argument "key" of command "store_get" has unknown type "text"`,
      );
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

  it("holds the stand-in's answers to their declared results, as the host holds its handlers", async () => {
    const standIn = createBrowserTransport();
    standIn.controls.handle("store_get", () => ({ found: "yes" }));
    await expect(standIn.invoke("store_get", { key: "k" })).rejects.toMatch(
      /answer to `store_get` does not have its declared type: field `found`: expected a boolean/,
    );
    standIn.controls.handle("check_nanos_world", () => true);
    await expect(standIn.invoke("check_nanos_world", { folderPath: "C:\\Games" })).resolves.toBe(
      true,
    );
  });
});
