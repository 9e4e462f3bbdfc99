import path from "node:path";

export const e2eRoot = path.resolve(import.meta.dirname, "..");
export const repoRoot = path.resolve(e2eRoot, "../..");
export const uiRoot = path.join(repoRoot, "ui");
export const devapiRoot = path.join(repoRoot, "devapi");
export const outputDir = path.join(e2eRoot, "output");
