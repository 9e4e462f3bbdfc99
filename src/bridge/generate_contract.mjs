#!/usr/bin/env node
// Turns commands.json into what each half needs: the C++ table of declared commands and the
// permission set (written into the build tree by CMake), and the TypeScript types of the calls
// (ui/core/bridge/commands.generated.ts, kept in the tree so the interface builds on its own;
// a suite of the interface fails when it is not what this script writes).
//
//   node generate_contract.mjs --cpp <out.cpp>     the C++ side
//   node generate_contract.mjs --ts [<out.ts>]     the TypeScript side (default: its place in ui/)
import { readFileSync, writeFileSync, mkdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
export const CONTRACT_FILE = join(here, "commands.json");
export const TS_FILE = join(here, "..", "..", "ui", "core", "bridge", "commands.generated.ts");

const CPP_ARG_TYPES = {
  string: "String",
  "string[]": "StringArray",
  boolean: "Boolean",
  number: "Number",
  object: "Object",
  json: "Any",
};

function fail(message) {
  throw new Error(`${CONTRACT_FILE}: ${message}`);
}

/** The contract, checked: every name once, known permissions and argument types. */
export function readContract(text = readFileSync(CONTRACT_FILE, "utf8")) {
  const contract = JSON.parse(text);
  const seen = new Set();
  for (const grant of contract.permissionSet.grants) {
    if (!(grant in contract.permissions)) fail(`the permission set grants unknown permission "${grant}"`);
  }
  for (const command of contract.commands) {
    if (!/^[a-z][a-z0-9_]*$/.test(command.name)) fail(`"${command.name}" is not a command name (snake_case)`);
    if (seen.has(command.name)) fail(`command "${command.name}" is declared twice`);
    seen.add(command.name);
    if (!(command.permission in contract.permissions)) {
      fail(`command "${command.name}" needs unknown permission "${command.permission}"`);
    }
    for (const [arg, type] of Object.entries(command.args)) {
      if (!(type.replace(/\?$/, "") in CPP_ARG_TYPES)) fail(`argument "${arg}" of "${command.name}" has unknown type "${type}"`);
    }
    if (typeof command.result !== "string") fail(`command "${command.name}" has no result type`);
  }
  return contract;
}

const banner = (comment) => `${comment} Generated from src/bridge/commands.json by src/bridge/generate_contract.mjs: edit those, not this.\n`;
const quote = (text) => JSON.stringify(text);

export function cppSource(contract) {
  const granted = new Set(contract.permissionSet.grants);
  const commands = contract.commands.map((command) => {
    const args = Object.entries(command.args).map(([name, type]) => {
      const optional = type.endsWith("?");
      const base = CPP_ARG_TYPES[type.replace(/\?$/, "")];
      return `{${quote(name)}, ArgType::${base}${optional ? ", true" : ""}}`;
    });
    return `      {${quote(command.name)}, ${quote(command.permission)}, {${args.join(", ")}}},`;
  });
  const allowed = contract.commands.filter((c) => granted.has(c.permission)).map((c) => `          ${quote(c.name)},`);
  const { id, window } = contract.permissionSet;
  return `${banner("//")}#include "bridge/contract.hpp"
#include "bridge/permissions.hpp"

namespace tarnwick {

const Contract& host_contract() {
  static const Contract contract{
${commands.join("\n")}
  };
  return contract;
}

const PermissionSet& launcher_permissions() {
  static const PermissionSet set{
      ${quote(id)},
      ${quote(window)},
      {
${allowed.join("\n")}
      },
  };
  return set;
}

}  // namespace tarnwick
`;
}

export function tsSource(contract) {
  const tsArg = (type) => contract.argTypes[type.replace(/\?$/, "")];
  const types = Object.entries(contract.types).map(([name, shape]) => `export type ${name} = ${shape};\n`);
  const entries = contract.commands.map((command) => {
    const args = Object.entries(command.args).map(
      ([name, type]) => `${name}${type.endsWith("?") ? "?" : ""}: ${tsArg(type)}`,
    );
    const shape = args.length ? `{ ${args.join("; ")} }` : "Record<string, never>";
    return `  ${command.name}: { args: ${shape}; result: ${command.result} };\n`;
  });
  const specs = contract.commands.map((command) => {
    const args = Object.entries(command.args).map(([name, type]) => `${name}: ${quote(type)}`);
    return `  ${command.name}: ${args.length ? `{ ${args.join(", ")} }` : "{}"},\n`;
  });
  return `${banner("//")}import type { Json } from "./types";

${types.join("\n")}
/** Every host command: the arguments it takes and what it settles with. */
export interface HostCommands {
${entries.join("")}}

/** The JSON type of each argument, as the host checks it before a command runs. */
export const HOST_COMMAND_ARGS = {
${specs.join("")}} as const satisfies Record<keyof HostCommands, Record<string, string>>;
`;
}

function write(file, text) {
  mkdirSync(dirname(file), { recursive: true });
  writeFileSync(file, text);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [mode, out] = process.argv.slice(2);
  const contract = readContract();
  if (mode === "--cpp" && out) write(out, cppSource(contract));
  else if (mode === "--ts") write(out ?? TS_FILE, tsSource(contract));
  else {
    console.error("usage: generate_contract.mjs --cpp <out.cpp> | --ts [<out.ts>]");
    process.exit(2);
  }
}
