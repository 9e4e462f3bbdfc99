import { readdirSync, readFileSync, statSync } from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";

// Imports go downward only: core -> features -> app. A feature never reaches into another one.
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
  it("core imports no feature and no app code; features import no other feature and no app code", () => {
    const offences: string[] = [];
    for (const file of sources(root)) {
      const from = layerOf(file);
      if (from === "other" || from === "app") continue;
      const text = readFileSync(file, "utf8");
      for (const match of text.matchAll(/(?:from|import)\s*\(?\s*["']([^"']+)["']/g)) {
        const spec = match[1]!;
        let target: string | null = null;
        if (spec.startsWith(".")) target = layerOf(path.resolve(path.dirname(file), spec));
        else if (spec.startsWith("@/")) target = layerOf(path.join(root, spec.slice(2)));
        if (!target || target === "other" || target === from) continue;
        const allowed = target === "core";
        if (!allowed) offences.push(`${path.relative(root, file)} -> ${spec}`);
      }
    }
    expect(offences).toEqual([]);
  });
});
