#!/usr/bin/env node
// Follows CONTRIBUTING.md's worked example in a scratch copy of the tree, as a contributor
// would, and checks that what it gives builds: the contract is read and generated from, the
// interface type-checks and its new tests pass, the host files it edits compile.
//
// Every code block of the worked example says what it does with a comment just above it:
//   <!-- guide: create FILE -->                  the block is the whole new file
//   <!-- guide: insert FILE after "TEXT" -->     after the first line holding TEXT
//   <!-- guide: insert FILE before "TEXT" -->    before it
//   <!-- guide: insert FILE after-entry "TEXT" -->  after the JSON entry (`    },`) holding TEXT
//   <!-- guide: insert FILE after-close "TEXT" -->  after the line, at the same indentation as the
//                                                one holding TEXT, that closes it (`)`, `}`, `</`)
//   <!-- guide: replace FILE from "A" to "B" --> the lines from the one holding A to the next holding B
//   <!-- guide: run -->                          a command the check runs itself, or a picture
//   <!-- guide: skip -->                         an illustration, not a step
// A block without one fails the check, so no step of the guide goes unchecked.
//
//   node tests/guide/check_guide.mjs [<build dir with compile_commands.json>]
import { execFileSync } from "node:child_process";
import {
  cpSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  symlinkSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, relative } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const buildDir = process.argv[2] ?? join(root, "build", "dev");
const GUIDE = "CONTRIBUTING.md";
const SECTION = "## Worked example";
const LINKED = [
  "node_modules",
  "ui/node_modules",
  "devapi/node_modules",
  "tests/e2e/node_modules",
  "tools",
];

/** The worked example's code blocks, each with the directive above it. */
export function guideSteps(text) {
  const start = text.indexOf(SECTION);
  if (start < 0) throw new Error(`${GUIDE} has no section "${SECTION}"`);
  const next = text.indexOf("\n## ", start + SECTION.length);
  const section = text.slice(start, next < 0 ? undefined : next);
  const steps = [];
  const block = /(?:<!-- guide: (.+?) -->\n)?```(\w*)\n([\s\S]*?)```/g;
  for (const match of section.matchAll(block)) {
    const [, directive, language, code] = match;
    const line = text.slice(0, start + match.index).split("\n").length;
    if (!directive) {
      if (language === "sh") continue;
      throw new Error(
        `${GUIDE}:${line}: a code block of the worked example without a <!-- guide: ... --> line`,
      );
    }
    steps.push({ line, directive, code });
  }
  return steps;
}

function apply(copy, { line, directive, code }) {
  const where = `${GUIDE}:${line}`;
  if (directive === "run" || directive === "skip") return null;
  const match =
    /^(create|insert|replace) (\S+)(?: (after|before|after-entry|after-close|from) "(.*?)"(?: to "(.*)")?)?$/.exec(
      directive,
    );
  if (!match) throw new Error(`${where}: cannot read the step "${directive}"`);
  const [, verb, file, how, anchor, end] = match;
  const path = join(copy, file);
  if (verb === "create") {
    mkdirSync(dirname(path), { recursive: true });
    writeFileSync(path, code);
    return file;
  }
  const lines = readFileSync(path, "utf8").split("\n");
  const at = lines.findIndex((text) => text.includes(anchor));
  if (at < 0) throw new Error(`${where}: no line of ${file} holds "${anchor}"`);
  const block = code.replace(/\n$/, "").split("\n");
  const after = (from, test, what) => {
    const found = lines.findIndex((text, i) => i > from && test(text));
    if (found < 0) throw new Error(`${where}: ${what} after "${anchor}" in ${file}`);
    return found;
  };
  if (verb === "replace") {
    if (how !== "from" || end === undefined)
      throw new Error(`${where}: replace needs from "A" to "B"`);
    const last = lines[at].includes(end)
      ? at
      : after(at, (text) => text.includes(end), `no line holding "${end}"`);
    lines.splice(at, last - at + 1, ...block);
  } else if (how === "before") {
    lines.splice(at, 0, ...block);
  } else if (how === "after") {
    lines.splice(at + 1, 0, ...block);
  } else if (how === "after-entry") {
    lines.splice(
      after(at, (text) => /^ {4}\},?$/.test(text), "no end of its entry") + 1,
      0,
      ...block,
    );
  } else if (how === "after-close") {
    const indent = /^\s*/.exec(lines[at])[0];
    const closes = (text) =>
      text.startsWith(indent) && /^[<]\/|^[)\]}]/.test(text.slice(indent.length));
    const closing = after(at, closes, "no closing line");
    lines.splice(closing + 1, 0, ...block);
  } else {
    throw new Error(`${where}: insert needs after, before, after-entry or after-close`);
  }
  writeFileSync(path, lines.join("\n"));
  return file;
}

function run(command, args, cwd) {
  console.log(`check-guide: ${[command, ...args].join(" ")}`);
  execFileSync(command, args, { cwd, stdio: "inherit", env: { ...process.env, FORCE_COLOR: "0" } });
}

/** A compile command's words, as the shell would pass them (`-DNAME=\\"text\\"` included). */
function shellWords(command) {
  const words = command.match(/(?:[^\s"'\\]|\\.|"(?:[^"\\]|\\.)*"|'[^']*')+/g) ?? [];
  return words.map((word) =>
    word.replace(
      /\\(.)|"((?:[^"\\]|\\.)*)"|'([^']*)'/g,
      (_, escaped, double, single) => escaped ?? single ?? double.replace(/\\(.)/g, "$1"),
    ),
  );
}

/** Compiles `file` of the copy as the host's build compiles its neighbour, generated headers first. */
function compileHostFile(copy, generated, commands, file) {
  const folder = dirname(join(root, file));
  const entry =
    commands.find((c) => c.file === join(root, file)) ??
    commands.find(
      (c) =>
        dirname(c.file) === folder && !c.file.endsWith("_test.cpp") === !file.endsWith("_test.cpp"),
    );
  if (!entry) throw new Error(`no compile command for ${file} or its folder in ${buildDir}`);
  const args = entry.arguments ?? shellWords(entry.command);
  const compiler = args.shift();
  const kept = [];
  for (let i = 0; i < args.length; i++) {
    if (args[i] === "-o" || args[i] === "-c") {
      i++;
      continue;
    }
    if (args[i] === "-MD" || args[i] === "-MT" || args[i] === "-MF") {
      if (args[i] !== "-MD") i++;
      continue;
    }
    kept.push(args[i].replaceAll(`${root}/src`, `${copy}/src`));
  }
  run(compiler, [`-I${generated}`, ...kept, "-fsyntax-only", join(copy, file)], copy);
}

function main() {
  const steps = guideSteps(readFileSync(join(root, GUIDE), "utf8"));
  const copy = mkdtempSync(join(tmpdir(), "tarnwick-guide-"));
  try {
    const files = execFileSync(
      "git",
      ["ls-files", "-z", "--cached", "--others", "--exclude-standard"],
      { cwd: root },
    )
      .toString()
      .split("\0")
      .filter(
        (file) =>
          file && existsSync(join(root, file)) && !LINKED.some((l) => file.startsWith(`${l}/`)),
      );
    for (const file of files) cpSync(join(root, file), join(copy, file));
    for (const link of LINKED)
      if (existsSync(join(root, link))) symlinkSync(join(root, link), join(copy, link));

    const touched = new Set(steps.map((step) => apply(copy, step)).filter(Boolean));
    console.log(
      `check-guide: ${steps.length} steps, ${touched.size} files: ${[...touched].join(" ")}`,
    );

    const generated = join(copy, "build-generated");
    const generator = join(copy, "src/bridge/generate_contract.mjs");
    run(process.execPath, [generator, "--ts"], copy);
    run(process.execPath, [generator, "--events", generated], copy);
    run(
      process.execPath,
      [generator, "--wire", join(generated, "platform/channel_wire.hpp")],
      copy,
    );
    run(process.execPath, [generator, "--cpp", join(generated, "contract.cpp")], copy);

    const ui = join(copy, "ui");
    run(join(ui, "node_modules/.bin/tsc"), ["--noEmit", "-p", "."], ui);
    run(
      join(copy, "tests/e2e/node_modules/.bin/tsc"),
      ["--noEmit", "-p", "."],
      join(copy, "tests/e2e"),
    );
    const uiTests = [...touched]
      .filter((f) => /^ui\/.*\.test\.tsx?$/.test(f))
      .map((f) => relative("ui", f));
    run(
      join(ui, "node_modules/.bin/vitest"),
      ["run", ...uiTests, "app/routes.test.ts", "core/bridge/contract.test.ts"],
      ui,
    );

    const commands = JSON.parse(readFileSync(join(buildDir, "compile_commands.json"), "utf8"));
    for (const file of [...touched].filter((f) => f.endsWith(".cpp")))
      compileHostFile(copy, generated, commands, file);
    console.log("check-guide: the worked example builds");
  } finally {
    rmSync(copy, { recursive: true, force: true });
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) main();
