// What a player downloads: the packages and the interface's JS.
import { readdir, readFile, stat } from "node:fs/promises";
import { gzipSync } from "node:zlib";
import path from "node:path";
import { HOST, PACKAGES, mib, raw, rows } from "../bench.ts";

export async function measureSize() {
  // What a player downloads: the packages `scripts/package` wrote from the release build.
  const files = await readdir(PACKAGES);
  const sizeOf = async (pattern: RegExp) => {
    const name = files.find((f) => pattern.test(f));
    if (!name) throw new Error(`no package matching ${pattern} in ${PACKAGES}`);
    return (await stat(path.join(PACKAGES, name))).size;
  };
  const linuxUpdate = await sizeOf(/^tarnwick-[0-9.]+-linux-x86_64$/);
  const linuxArchive = await sizeOf(/^tarnwick-[0-9.]+-linux-x86_64\.tar\.gz$/);
  const installer = await sizeOf(/^Tarnwick-[0-9.]+-windows-x86_64-setup\.exe$/);
  // The interface the host packed: the same Vite output the executable carries.
  const uiDir = path.join(path.dirname(HOST), "interface");
  let js = 0;
  let jsGzip = 0;
  const walk = async (dir: string) => {
    for (const entry of await readdir(dir, { withFileTypes: true })) {
      const p = path.join(dir, entry.name);
      if (entry.isDirectory()) await walk(p);
      else if (p.endsWith(".js")) {
        const bytes = await readFile(p);
        js += bytes.length;
        jsGzip += gzipSync(bytes, { level: 9 }).length;
      }
    }
  };
  await walk(uiDir);
  const first = await firstScreenJs(uiDir);
  raw.size = { linuxUpdate, linuxArchive, installer, js, jsGzip, firstScreen: first };
  rows.push({
    figure: "Linux update package (the stripped launcher)",
    ours: mib(linuxUpdate / 1024),
    budget: "≤ 3 MiB",
    pass: linuxUpdate <= 3 * 1024 * 1024,
  });
  rows.push({
    figure: "Linux archive (first install)",
    ours: mib(linuxArchive / 1024),
    budget: "(none)",
    pass: null,
  });
  rows.push({
    figure: "Windows installer (also its update package)",
    ours: mib(installer / 1024),
    budget: "≤ 6 MiB",
    pass: installer <= 6 * 1024 * 1024,
  });
  rows.push({
    figure: "interface JS, gzip -9",
    ours: `${(jsGzip / 1024).toFixed(0)} KiB`,
    budget: "≤ 250 KiB",
    pass: jsGzip <= 250 * 1024,
    note: `${(js / 1024).toFixed(0)} KiB before compression`,
  });
  rows.push({
    figure: "diagnosis: first screen's JS (frame and sign-in), gzip -9",
    ours: `${(first.gzip / 1024).toFixed(0)} KiB`,
    budget: "(diagnosis: the libraries the first screen is built on; was ≤ 90 KiB)",
    pass: null,
    note: `the entry chunk, the interface's start it imports once the intro's clip is on screen, and what they import statically (${first.files.length} files, ${(first.bytes / 1024).toFixed(0)} KiB before compression); every other feature is a chunk of its own, fetched at idle after the first paint`,
  });
}

/**
 * The scripts the first screen runs: what index.html loads, what those import (the entry imports
 * the interface's start as soon as the intro's clip is on screen, so its own dynamic imports
 * count), and everything those import statically.
 */
async function firstScreenJs(uiDir: string) {
  const html = await readFile(path.join(uiDir, "index.html"), "utf8");
  const queue = [
    ...html.matchAll(
      /<(?:script[^>]*\ssrc|link[^>]*rel="modulepreload"[^>]*\shref)="\.?\/?([^"]+\.js)"/g,
    ),
  ].map((m) => m[1]);
  const named = new Set(queue);
  const seen = new Set<string>();
  let bytes = 0;
  let gzip = 0;
  while (queue.length) {
    const file = queue.shift()!;
    if (seen.has(file)) continue;
    seen.add(file);
    const text = await readFile(path.join(uiDir, file));
    bytes += text.length;
    gzip += gzipSync(text, { level: 9 }).length;
    // Static imports ("import{a}from"./x.js"", "import"./x.js""); beyond the files index.html
    // names, import("./x.js") waits for a visit.
    const imports = named.has(file)
      ? /import\s*(?:[\w$*{}\s,]*?from\s*|\(\s*)?["'`](\.\/[^"'`]+\.js)["'`]/g
      : /import\s*(?:[\w$*{}\s,]*?from\s*)?["'](\.\/[^"']+\.js)["']/g;
    for (const m of text.toString("utf8").matchAll(imports)) {
      queue.push(path.posix.join(path.posix.dirname(file), m[1]));
    }
  }
  return { files: [...seen], bytes, gzip };
}

// Page-side prelude of the scripts below: `version()` posts the app_get_version command text
