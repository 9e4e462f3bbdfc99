import { readdirSync, readFileSync, statSync } from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";

// Imports go downward only: core -> features -> app. A feature reaches another one only through
// that feature's public entry (ui/<feature>/index.ts), which is how the shared Play store is read.
const root = path.resolve(import.meta.dirname, "../..");
const FEATURES = ["accounts", "play", "shop", "tickets", "recruitment", "staff"];

function sources(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const full = path.join(dir, name);
    if (name === "node_modules" || name === "dist") return [];
    if (statSync(full).isDirectory()) return sources(full);
    return /\.(ts|tsx)$/.test(name) ? [full] : [];
  });
}

function layerOf(file: string): string {
  const top = path.relative(root, file).split(path.sep)[0]!;
  return top === "core" || top === "app" || FEATURES.includes(top) ? top : "other";
}

describe("import layers", () => {
  it("core imports no feature and no app code; features use each other only through their public entry", () => {
    const offences: string[] = [];
    for (const file of sources(root)) {
      const from = layerOf(file);
      if (from === "other" || from === "app") continue;
      const text = readFileSync(file, "utf8");
      for (const match of text.matchAll(/(?:from|import)\s*\(?\s*["']([^"']+)["']/g)) {
        const spec = match[1]!;
        let resolved: string | null = null;
        if (spec.startsWith(".")) resolved = path.resolve(path.dirname(file), spec);
        else if (spec.startsWith("@/")) resolved = path.join(root, spec.slice(2));
        if (!resolved) continue;
        const target = layerOf(resolved);
        if (target === "other" || target === from) continue;
        const publicEntry =
          FEATURES.includes(target) && from !== "core" && path.relative(root, resolved) === target;
        const allowed = target === "core" || publicEntry;
        if (!allowed) offences.push(`${path.relative(root, file)} -> ${spec}`);
      }
    }
    expect(offences).toEqual([]);
  });
});
