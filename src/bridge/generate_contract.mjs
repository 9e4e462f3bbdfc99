#!/usr/bin/env node
// Turns commands.json into what each half needs. The C++ half is written into the build tree by
// CMake: the table of declared commands with their argument and result checks, the permission
// set, one typed emitter per event, and the channel's wire names for the window backends. The
// TypeScript half is ui/core/bridge/commands.generated.ts, kept in the tree so the interface
// builds on its own (a suite of the interface fails when it is not what this script writes):
// the calls and events typed, the stand-in's argument checks, the wire names and window.api.
//
//   node generate_contract.mjs --cpp <out.cpp>        the command table and permission set
//   node generate_contract.mjs --events <dir>         bridge/events.hpp and bridge/events.cpp
//   node generate_contract.mjs --wire <out.hpp>       the wire names of the window backends
//   node generate_contract.mjs --ts [<out.ts>]        the TypeScript side (default: its place in ui/)
//   node generate_contract.mjs --check <file.json>    only reads a contract, as a build would
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
export const CONTRACT_FILE = join(here, "commands.json");
export const TS_FILE = join(here, "..", "..", "ui", "core", "bridge", "commands.generated.ts");

const WIRE_NAMES = [
  "messageHandler",
  "channelWorld",
  "helloEvent",
  "hereEvent",
  "requestEvent",
  "receiveFunction",
  "receiveQueue",
];
const SCRIPT_NAMES = new Set(["messageHandler", "receiveFunction", "receiveQueue"]);
const VOCABULARY_KEYS = ["ts", "cpp", "expected", "tsTest", "cppTest"];
const RESERVED = new Set(
  "break case catch class const continue debugger default delete do else enum export extends false finally for function if implements import in instanceof interface let new null package private protected public return static super switch this throw true try typeof var void while with yield".split(
    " ",
  ),
);

/** A contract that cannot be generated from; its message names the file and the fault. */
export class ContractError extends Error {}

// ---------------------------------------------------------------------------------------------
// Reading and checking the contract.

/**
 * A type as the contract writes it: a JSON type of `jsonTypes`, a name of `types`, a quoted
 * text ('Started'), `T[]`, or alternatives `A | B`.
 */
function parseType(contract, text, where, fail) {
  const options = text.split("|").map((part) => part.trim());
  const parsed = options.map((part) => {
    if (/^'[^'\\]*'$/.test(part)) return { kind: "literal", value: part.slice(1, -1) };
    if (part.endsWith("[]")) {
      const item = parseType(contract, part.slice(0, -2), where, fail);
      if (item.kind === "union") fail(`${where}: write an array of alternatives as a named type`);
      return { kind: "array", item };
    }
    if (Object.hasOwn(contract.jsonTypes, part)) return { kind: "json", name: part };
    if (Object.hasOwn(contract.types, part)) return { kind: "named", name: part };
    return fail(`${where} has unknown type "${part}"`);
  });
  return parsed.length === 1 ? parsed[0] : { kind: "union", options: parsed };
}

/** An argument or field type: a type, with `?` when it may be left out. */
function parseSlot(contract, text, where, fail) {
  if (typeof text !== "string") fail(`${where} has no type`);
  const optional = text.endsWith("?");
  return { optional, type: parseType(contract, optional ? text.slice(0, -1) : text, where, fail) };
}

function requireObject(value, where, fail) {
  if (typeof value !== "object" || value === null || Array.isArray(value))
    fail(`${where} must be an object`);
}

/** The contract, checked and with every type read; a fault throws a ContractError. */
export function readContract(text = readFileSync(CONTRACT_FILE, "utf8"), file = CONTRACT_FILE) {
  const fail = (message) => {
    throw new ContractError(`${file}: ${message}`);
  };
  let contract;
  try {
    contract = JSON.parse(text);
  } catch (error) {
    return fail(`not JSON text (${error.message})`);
  }
  requireObject(contract, "the contract", fail);
  for (const key of ["wire", "permissionSet", "permissions", "jsonTypes", "types"]) {
    requireObject(contract[key], `"${key}"`, fail);
  }
  for (const key of ["commands", "events"]) {
    if (!Array.isArray(contract[key])) fail(`"${key}" must be a list`);
  }

  for (const name of WIRE_NAMES) {
    const value = contract.wire[name];
    if (typeof value !== "string") fail(`the wire name "${name}" is missing`);
    const pattern = SCRIPT_NAMES.has(name) ? /^[A-Za-z_$][\w$]*$/ : /^[a-z][a-z0-9-]*$/;
    if (!pattern.test(value)) fail(`the wire name "${name}" cannot be "${value}"`);
  }
  for (const name of Object.keys(contract.wire)) {
    if (!WIRE_NAMES.includes(name)) fail(`unknown wire name "${name}"`);
  }

  for (const [name, entry] of Object.entries(contract.jsonTypes)) {
    for (const key of VOCABULARY_KEYS) {
      if (typeof entry[key] !== "string") fail(`JSON type "${name}" has no "${key}"`);
    }
  }

  for (const grant of contract.permissionSet.grants ?? []) {
    if (!Object.hasOwn(contract.permissions, grant))
      fail(`the permission set grants unknown permission "${grant}"`);
  }

  const shapes = {};
  for (const [name, fields] of Object.entries(contract.types)) {
    if (!/^[A-Z][A-Za-z0-9]*$/.test(name)) fail(`"${name}" is not a type name (PascalCase)`);
    if (Object.hasOwn(contract.jsonTypes, name))
      fail(`type "${name}" hides the JSON type of that name`);
    requireObject(fields, `type "${name}"`, fail);
    shapes[name] = Object.entries(fields).map(([field, type]) => ({
      name: field,
      ...parseSlot(contract, type, `field "${field}" of type "${name}"`, fail),
    }));
  }

  const names = new Set();
  const members = new Set();
  const commands = contract.commands.map((command) => {
    requireObject(command, "a command", fail);
    if (typeof command.name !== "string" || !/^[a-z][a-z0-9_]*$/.test(command.name)) {
      fail(`"${command.name}" is not a command name (snake_case)`);
    }
    const where = `command "${command.name}"`;
    if (names.has(command.name)) fail(`${where} is declared twice`);
    names.add(command.name);
    if (command.permission === undefined) fail(`${where} has no permission`);
    if (!Object.hasOwn(contract.permissions, command.permission)) {
      fail(`${where} needs unknown permission "${command.permission}"`);
    }
    requireObject(command.args, `the arguments of ${where}`, fail);
    const args = Object.entries(command.args).map(([arg, type]) => ({
      name: arg,
      ...parseSlot(contract, type, `argument "${arg}" of ${where}`, fail),
    }));
    if (typeof command.result !== "string") fail(`${where} has no result type`);
    const result = parseType(contract, command.result, `the result of ${where}`, fail);
    let api = null;
    if (command.api !== undefined) {
      const match = /^([a-z][A-Za-z0-9]*)\.([a-z][A-Za-z0-9]*)$/.exec(command.api);
      if (!match) fail(`${where}: "api" must name a window.api member as "namespace.member"`);
      if (members.has(command.api)) fail(`${where}: window.api.${command.api} is taken`);
      members.add(command.api);
      api = { namespace: match[1], member: match[2] };
    }
    if (command.standIn !== undefined) {
      const why = valueMismatch(contract, result, command.standIn);
      if (why) fail(`${where}: its stand-in answer does not match its result type (${why})`);
    }
    return { ...command, args, result, api };
  });

  const emitters = new Set();
  const events = contract.events.map((event) => {
    requireObject(event, "an event", fail);
    if (typeof event.name !== "string" || !/^[a-z][a-z0-9:/-]*[a-z0-9]$/.test(event.name)) {
      fail(`"${event.name}" is not an event name (lower case, words joined by - : or /)`);
    }
    const where = `event "${event.name}"`;
    const emitter = event.name.replace(/[^a-z0-9]+/g, "_");
    if (emitters.has(emitter)) fail(`${where} is declared twice (or reads as another: ${emitter})`);
    emitters.add(emitter);
    if (typeof event.payload !== "string") fail(`${where} has no payload type`);
    const payload = parseType(contract, event.payload, `the payload of ${where}`, fail);
    const variants = payload.kind === "union" ? payload.options : [payload];
    if (variants.length > 1 && !variants.every((v) => v.kind === "named")) {
      fail(`the payload of ${where}: alternatives must each be a named type, one emitter each`);
    }
    for (const variant of variants)
      cppType(contract, shapes, variant, `the payload of ${where}`, fail);
    return { ...event, emitter, payload, variants };
  });

  return { ...contract, shapes, commands, events };
}

// ---------------------------------------------------------------------------------------------
// What a type means, for each half.

const quote = (text) => JSON.stringify(text);
const banner = (comment) =>
  `${comment} Generated from src/bridge/commands.json by src/bridge/generate_contract.mjs: edit those, not this.\n`;
const snake = (name) => name.replace(/[A-Z]/g, (c) => `_${c.toLowerCase()}`);

/** How a refusal names a type: "a string", "an array of strings", "a string or null". */
function expected(contract, type) {
  switch (type.kind) {
    case "json":
      return contract.jsonTypes[type.name].expected;
    case "literal":
      return quote(type.value);
    case "named":
      return `an object (${type.name})`;
    case "array": {
      const item = expected(contract, type.item).replace(/^an? /, "");
      const named = /^object (\(.*\))$/.exec(item);
      return named ? `an array of objects ${named[1]}` : `an array of ${item}s`;
    }
    case "union":
      return type.options.map((option) => expected(contract, option)).join(" or ");
  }
  throw new Error(`unknown type kind ${type.kind}`);
}

function tsType(contract, type) {
  switch (type.kind) {
    case "json":
      return contract.jsonTypes[type.name].ts;
    case "literal":
      return quote(type.value);
    case "named":
      return type.name;
    case "array":
      return `${tsType(contract, type.item)}[]`;
    case "union":
      return type.options.map((option) => tsType(contract, option)).join(" | ");
  }
  throw new Error(`unknown type kind ${type.kind}`);
}

/** Whether a JSON value has a type, in the generator itself (a stand-in answer of the contract). */
function valueMismatch(contract, type, value) {
  const test = (source) => new Function("$", `return ${source};`);
  switch (type.kind) {
    case "json":
      return test(contract.jsonTypes[type.name].tsTest)(value)
        ? null
        : `expected ${expected(contract, type)}`;
    case "literal":
      return value === type.value ? null : `expected ${expected(contract, type)}`;
    case "array":
      if (!Array.isArray(value)) return `expected ${expected(contract, type)}`;
      return value.map((item) => valueMismatch(contract, type.item, item)).find(Boolean) ?? null;
    case "union":
      return type.options.some((option) => !valueMismatch(contract, option, value))
        ? null
        : `expected ${expected(contract, type)}`;
    case "named": {
      if (typeof value !== "object" || value === null || Array.isArray(value))
        return "expected an object";
      for (const [field, slot] of Object.entries(contract.types[type.name])) {
        const optional = slot.endsWith("?");
        if (!(field in value)) {
          if (optional) continue;
          return `missing field \`${field}\``;
        }
        const inner = parseType(contract, optional ? slot.slice(0, -1) : slot, field, (m) => {
          throw new ContractError(m);
        });
        const why = valueMismatch(contract, inner, value[field]);
        if (why) return `field \`${field}\`: ${why}`;
      }
      return null;
    }
  }
  throw new Error(`unknown type kind ${type.kind}`);
}

/** The C++ type of an event's payload or of one of its fields. */
function cppType(contract, shapes, type, where, fail) {
  switch (type.kind) {
    case "json":
      return contract.jsonTypes[type.name].cpp;
    case "named":
      for (const field of shapes[type.name]) {
        if (field.type.kind === "literal") continue;
        cppField(contract, shapes, field, `${where}, field "${field.name}"`, fail);
      }
      return type.name;
    case "array":
      return `std::vector<${cppType(contract, shapes, type.item, where, fail)}>`;
    case "union": {
      const others = type.options.filter(
        (option) => !(option.kind === "json" && option.name === "null"),
      );
      if (others.length !== 1) fail(`${where}: only "T | null" has a C++ type`);
      return `std::optional<${cppType(contract, shapes, others[0], where, fail)}>`;
    }
    case "literal":
      return fail(`${where}: a quoted text is a field's fixed value, not a payload`);
  }
  throw new Error(`unknown type kind ${type.kind}`);
}

function cppField(contract, shapes, field, where, fail) {
  const inner = cppType(contract, shapes, field.type, where, fail);
  return field.optional && !inner.startsWith("std::optional<") ? `std::optional<${inner}>` : inner;
}

// ---------------------------------------------------------------------------------------------
// The C++ half.

/** The C++ checks of every type the commands use, one function per distinct type. */
function cppChecks(contract) {
  const functions = [];
  const byText = new Map();
  const check = (type) => {
    const key = JSON.stringify(type);
    if (byText.has(key)) return byText.get(key);
    const name = type.kind === "named" ? `shape_${type.name}` : `shape_${byText.size}`;
    byText.set(key, name);
    let body;
    switch (type.kind) {
      case "json": {
        const test = contract.jsonTypes[type.name].cppTest.replaceAll("$", "value");
        body = `  if (${test}) return std::nullopt;\n  return expected_shape(${quote(expected(contract, type))}, value);`;
        break;
      }
      case "literal":
        body = `  if (value.is_string() && value.get<std::string>() == ${quote(type.value)}) return std::nullopt;\n  return expected_shape(${quote(quote(type.value))}, value);`;
        break;
      case "array":
        body = `  return array_mismatch(value, ${quote(expected(contract, type))}, ${check(type.item)});`;
        break;
      case "union":
        body = `  return alternatives_mismatch(value, ${quote(expected(contract, type))}, {${type.options.map(check).join(", ")}});`;
        break;
      case "named": {
        const fields = contract.shapes[type.name].map(
          (field) =>
            `  if (auto why = field_mismatch(value, ${quote(field.name)}, ${field.optional}, ${check(field.type)})) return why;`,
        );
        body = `  if (!value.is_object()) return expected_shape(${quote(expected(contract, type))}, value);\n${fields.join("\n")}\n  return std::nullopt;`;
        break;
      }
    }
    functions.push({ name, text: `Mismatch ${name}(const Json& value) {\n${body}\n}\n` });
    return name;
  };
  return { check, functions };
}

export function cppSource(contract) {
  const { check, functions } = cppChecks(contract);
  const granted = new Set(contract.permissionSet.grants);
  const commands = contract.commands.map((command) => {
    const args = command.args.map(
      (arg) => `{${quote(arg.name)}, ${check(arg.type)}${arg.optional ? ", true" : ""}}`,
    );
    return `      {${quote(command.name)}, ${quote(command.permission)}, {${args.join(", ")}}, ${check(command.result)}},`;
  });
  const allowed = contract.commands
    .filter((c) => granted.has(c.permission))
    .map((c) => `          ${quote(c.name)},`);
  const { id, window } = contract.permissionSet;
  return `${banner("//")}#include <cstdint>
#include <string>

#include "bridge/contract.hpp"
#include "bridge/json_shape.hpp"
#include "bridge/permissions.hpp"

namespace tarnwick {

namespace {

using Json = nlohmann::json;

${functions.map(({ name }) => `Mismatch ${name}(const Json& value);\n`).join("")}
${functions.map(({ text }) => text).join("\n")}
}  // namespace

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

function cppJsonOf(contract, type, expression) {
  if (type.kind === "named") return `payload_json(${expression})`;
  if (type.kind === "union") {
    const inner = type.options.find(
      (option) => !(option.kind === "json" && option.name === "null"),
    );
    return `(${expression} ? ${cppJsonOf(contract, inner, `*${expression}`)} : Json(nullptr))`;
  }
  if (type.kind === "array" && type.item.kind === "named") {
    return `[&] { Json items = Json::array(); for (const auto& item : ${expression}) items.push_back(payload_json(item)); return items; }()`;
  }
  return `Json(${expression})`;
}

/** bridge/events.hpp and bridge/events.cpp: one emitter per event and payload shape. */
export function cppEvents(contract) {
  const fail = (message) => {
    throw new ContractError(message);
  };
  const structs = [];
  const emitted = new Set();
  const structOf = (name) => {
    if (emitted.has(name)) return;
    emitted.add(name);
    const fields = contract.shapes[name].filter((field) => field.type.kind !== "literal");
    for (const field of fields) {
      const nested = field.type.kind === "array" ? field.type.item : field.type;
      if (nested.kind === "named") structOf(nested.name);
    }
    const lines = fields.map(
      (field) =>
        `  ${cppField(contract, contract.shapes, field, name, fail)} ${snake(field.name)};`,
    );
    structs.push({ name, fields, text: `struct ${name} {\n${lines.join("\n")}\n};\n` });
  };
  const emitters = [];
  const bodies = [];
  for (const event of contract.events) {
    for (const variant of event.variants) {
      if (variant.kind === "named") structOf(variant.name);
      const parameter = cppType(contract, contract.shapes, variant, event.name, fail);
      const signature = `void ${event.emitter}(EventSink& sink, const ${parameter}& payload)`;
      emitters.push(`// "${event.name}": ${event.about ?? ""}\n${signature};\n`);
      bodies.push(
        `${signature} {\n  sink.emit(${quote(event.name)}, ${cppJsonOf(contract, variant, "payload")});\n}\n`,
      );
    }
  }
  const converters = structs.map(({ name }) => {
    const lines = contract.shapes[name].map((field) => {
      if (field.type.kind === "literal")
        return `  json[${quote(field.name)}] = ${quote(field.type.value)};`;
      const member = `payload.${snake(field.name)}`;
      if (field.optional) {
        return `  if (${member}) json[${quote(field.name)}] = ${cppJsonOf(contract, field.type, `*${member}`)};`;
      }
      return `  json[${quote(field.name)}] = ${cppJsonOf(contract, field.type, member)};`;
    });
    return `Json payload_json(const ${name}& payload) {\n  Json json = Json::object();\n${lines.join("\n")}\n  return json;\n}\n`;
  });
  const header = `${banner("//")}#pragma once
// The host's events, one emitter per event and payload shape: a misspelt event or a payload of
// the wrong shape does not compile. Each one is safe from any thread, as EventSink is.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bridge/command.hpp"

namespace tarnwick::emit {

${structs.map((s) => s.text).join("\n")}
${emitters.join("\n")}
}  // namespace tarnwick::emit
`;
  const source = `${banner("//")}#include "bridge/events.hpp"

namespace tarnwick::emit {

namespace {

${structs.map(({ name }) => `Json payload_json(const ${name}& payload);\n`).join("")}
${converters.join("\n")}
}  // namespace

${bodies.join("\n")}
}  // namespace tarnwick::emit
`;
  return { header, source };
}

/** platform/channel_wire.hpp: the names both window backends and the page script share. */
export function cppWire(contract) {
  const names = WIRE_NAMES.map((name) => {
    const constant = `k${name[0].toUpperCase()}${name.slice(1)}`;
    return `inline constexpr char ${constant}[] = ${quote(contract.wire[name])};\n`;
  });
  return `${banner("//")}#pragma once
// The channel's own names: the web view's message handler and script world, the DOM events the
// page finds the channel and sends requests with, and the function host messages are handed to.

namespace tarnwick::platform::wire {

${names.join("")}
}  // namespace tarnwick::platform::wire
`;
}

// ---------------------------------------------------------------------------------------------
// The TypeScript half.

function tsCheck(contract) {
  const checks = [];
  const byText = new Map();
  const check = (type) => {
    const key = JSON.stringify(type);
    if (byText.has(key)) return byText.get(key);
    const name = type.kind === "named" ? `shape${type.name}` : `shape${byText.size}`;
    byText.set(key, name);
    let body;
    switch (type.kind) {
      case "json": {
        const test = contract.jsonTypes[type.name].tsTest;
        const parameter = test.includes("$") ? "value" : "";
        body = `expectedShape((${parameter}) => ${test.replaceAll("$", "value")}, ${quote(expected(contract, type))})`;
        break;
      }
      case "literal":
        body = `expectedShape((value) => value === ${quote(type.value)}, ${quote(quote(type.value))})`;
        break;
      case "array":
        body = `arrayShape(${check(type.item)}, ${quote(expected(contract, type))})`;
        break;
      case "union":
        body = `alternativesShape([${type.options.map(check).join(", ")}], ${quote(expected(contract, type))})`;
        break;
      case "named": {
        const fields = contract.shapes[type.name].map(
          (field) => `${quote(field.name)}: [${check(field.type)}, ${field.optional}]`,
        );
        body = `objectShape(() => ({ ${fields.join(", ")} }), ${quote(expected(contract, type))})`;
        break;
      }
    }
    checks.push(`const ${name}: ShapeCheck = ${body};\n`);
    return name;
  };
  return { check, checks };
}

const paramName = (name) => (RESERVED.has(name) ? `${name}Value` : name);

export function tsSource(contract) {
  const { check, checks } = tsCheck(contract);
  const types = Object.entries(contract.shapes).map(([name, fields]) => {
    const lines = fields.map(
      (field) => `${field.name}${field.optional ? "?" : ""}: ${tsType(contract, field.type)}`,
    );
    return `export type ${name} = { ${lines.join("; ")} };\n`;
  });
  const entries = contract.commands.map((command) => {
    const args = command.args.map(
      (arg) => `${arg.name}${arg.optional ? "?" : ""}: ${tsType(contract, arg.type)}`,
    );
    const shape = args.length ? `{ ${args.join("; ")} }` : "Record<string, never>";
    return `  ${command.name}: { args: ${shape}; result: ${tsType(contract, command.result)} };\n`;
  });
  const argChecks = contract.commands.map((command) => {
    const args = command.args.map((arg) => `${arg.name}: [${check(arg.type)}, ${arg.optional}]`);
    return `  ${command.name}: ${args.length ? `{ ${args.join(", ")} }` : "{}"},\n`;
  });
  const resultChecks = contract.commands.map(
    (command) => `  ${command.name}: ${check(command.result)},\n`,
  );
  const events = contract.events.map(
    (event) =>
      `  /** ${event.about ?? event.name} */\n  ${quote(event.name)}: ${tsType(contract, event.payload)};\n`,
  );
  const eventChecks = contract.events.map(
    (event) => `  ${quote(event.name)}: ${check(event.payload)},\n`,
  );
  const standIns = contract.commands
    .filter((command) => command.standIn !== undefined)
    .map((command) => `  ${command.name}: ${JSON.stringify(command.standIn)},\n`);
  const wire = WIRE_NAMES.map((name) => `  ${name}: ${quote(contract.wire[name])},\n`);

  const namespaces = new Map();
  for (const command of contract.commands.filter((c) => c.api)) {
    const list = namespaces.get(command.api.namespace) ?? [];
    list.push(command);
    namespaces.set(command.api.namespace, list);
  }
  const signature = (command) => {
    const params = command.args.map(
      (arg) => `${paramName(arg.name)}${arg.optional ? "?" : ""}: ${tsType(contract, arg.type)}`,
    );
    const nothing = command.result.kind === "json" && command.result.name === "null";
    const result = nothing ? "void" : `HostCommands[${quote(command.name)}]["result"]`;
    return { params, nothing, result };
  };
  const apiTypes = [...namespaces].map(([namespace, commands]) => {
    const members = commands.map((command) => {
      const { params, result } = signature(command);
      const about = command.about ? `    /** ${command.about} */\n` : "";
      return `${about}    ${command.api.member}(${params.join(", ")}): Promise<${result}>;\n`;
    });
    return `  ${namespace}: {\n${members.join("")}  };\n`;
  });
  const apiMembers = [...namespaces].map(([namespace, commands]) => {
    const members = commands.map((command) => {
      const { params, nothing } = signature(command);
      const names = command.args.map((arg) =>
        RESERVED.has(arg.name) ? `${arg.name}: ${paramName(arg.name)}` : arg.name,
      );
      const call = `run(${quote(command.name)}${names.length ? `, { ${names.join(", ")} }` : ""})`;
      return `      ${command.api.member}: (${params.join(", ")}) => ${call}${nothing ? ".then(() => undefined)" : ""},\n`;
    });
    return `    ${namespace}: {\n${members.join("")}    },\n`;
  });

  return `${banner("//")}import {
  alternativesShape,
  arrayShape,
  expectedShape,
  objectShape,
  type ShapeCheck,
} from "./json_shape";

/** A JSON value as it crosses the channel to the host. */
export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };

${types.join("\n")}
/** Every host command: the arguments it takes and what it settles with. */
export interface HostCommands {
${entries.join("")}}

/** Every host event: its name and its payload. */
export interface HostEvents {
${events.join("")}}

export type HostCommand = keyof HostCommands;
export type HostEvent = keyof HostEvents;
export type CommandArgs<C extends HostCommand> = HostCommands[C]["args"];
export type CommandResult<C extends HostCommand> = HostCommands[C]["result"];
/** The rest of a call after the command's name: nothing for a command without arguments. */
export type CallArgs<C extends HostCommand> =
  CommandArgs<C> extends Record<string, never> ? [] : [args: CommandArgs<C>];
/** Runs a declared command, its arguments and result typed by the contract. */
export type RunCommand = <C extends HostCommand>(cmd: C, ...args: CallArgs<C>) => Promise<CommandResult<C>>;

/** The names the page and the host's window backends find each other by. */
export const WIRE = {
${wire.join("")}} as const;

${checks.join("")}
/** Each argument's check, as the host runs it before a command, and whether it may be left out. */
export const HOST_COMMAND_ARGS = {
${argChecks.join("")}} as const satisfies Record<HostCommand, Record<string, readonly [ShapeCheck, boolean]>>;

/** Each command's declared result. */
export const HOST_COMMAND_RESULTS: Record<HostCommand, ShapeCheck> = {
${resultChecks.join("")}};

/** Each event's declared payload. */
export const HOST_EVENT_PAYLOADS: Record<HostEvent, ShapeCheck> = {
${eventChecks.join("")}};

/** What the browser stand-in answers for a command the contract gives an answer of its own. */
export const STAND_IN_ANSWERS = {
${standIns.join("")}} as const satisfies { [C in HostCommand]?: CommandResult<C> };

/** The members of \`window.api\` that are one host command each. */
export interface HostApi {
${apiTypes.join("")}}

export function hostApi(run: RunCommand): HostApi {
  return {
${apiMembers.join("")}  };
}
`;
}

// ---------------------------------------------------------------------------------------------

function write(file, text) {
  mkdirSync(dirname(file), { recursive: true });
  writeFileSync(file, text);
}

function main([mode, out]) {
  if (mode === "--check" && out) return void readContract(readFileSync(out, "utf8"), out);
  const contract = readContract();
  if (mode === "--cpp" && out) return write(out, cppSource(contract));
  if (mode === "--events" && out) {
    const { header, source } = cppEvents(contract);
    write(join(out, "bridge", "events.hpp"), header);
    return write(join(out, "bridge", "events.cpp"), source);
  }
  if (mode === "--wire" && out) return write(out, cppWire(contract));
  if (mode === "--ts") return write(out ?? TS_FILE, tsSource(contract));
  console.error(
    "usage: generate_contract.mjs --cpp <out.cpp> | --events <dir> | --wire <out.hpp> | --ts [<out.ts>] | --check <file>",
  );
  process.exit(2);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  try {
    main(process.argv.slice(2));
  } catch (error) {
    if (!(error instanceof ContractError)) throw error;
    console.error(error.message);
    process.exit(1);
  }
}
