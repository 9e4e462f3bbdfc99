import { readFileSync } from "node:fs";
import path from "node:path";
import { repoRoot } from "../../harness/paths.ts";

// The launcher's version, the version the update tests build as its next release, and its bundle
// id (the name of its folders and socket): CMakeLists.txt defines each once, so the journeys read
// them from there rather than repeat them.
const cmakeLists = readFileSync(path.join(repoRoot, "CMakeLists.txt"), "utf8");

function setting(pattern: RegExp, name: string): string {
  const found = pattern.exec(cmakeLists)?.[1];
  if (!found) throw new Error(`CMakeLists.txt no longer defines ${name} the way it used to`);
  return found;
}

export const LAUNCHER_VERSION = setting(
  /^project\(tarnwick VERSION ([0-9.]+)/m,
  "the project's version",
);
export const NEXT_VERSION =
  process.env.TARNWICK_HOST_NEXT_VERSION ??
  setting(/^set\(TARNWICK_NEXT_VERSION "([^"]+)"\)/m, "TARNWICK_NEXT_VERSION");
export const APP_ID = setting(/^set\(TARNWICK_APP_ID "([^"]+)"\)/m, "TARNWICK_APP_ID");
