// @vitest-environment node
import { mkdtemp, readdir, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { build } from "vite";
import { describe, expect, it } from "vitest";

const uiRoot = path.resolve(import.meta.dirname, "../..");

async function bundleText(bridge: string): Promise<string> {
  const outDir = await mkdtemp(path.join(tmpdir(), "tarnwick-bundle-"));
  const saved = process.env.VITE_BRIDGE;
  process.env.VITE_BRIDGE = bridge;
  try {
    await build({
      root: uiRoot,
      configFile: path.join(uiRoot, "vite.config.ts"),
      logLevel: "silent",
      build: { outDir, emptyOutDir: true },
    });
    const files = await readdir(outDir, { recursive: true });
    const texts = await Promise.all(
      files
        .filter((file) => file.endsWith(".js"))
        .map((file) => readFile(path.join(outDir, file), "utf8")),
    );
    return texts.join("\n");
  } finally {
    process.env.VITE_BRIDGE = saved;
    await rm(outDir, { recursive: true, force: true });
  }
}

describe("bundles", () => {
  it(
    "the product bundle has the host channel and not the browser stand-in; the test bundle has both",
    { timeout: 120000 },
    async () => {
      const product = await bundleText("native");
      expect(product).toContain("__tarnwickReceive");
      expect(product).not.toContain("tarnwick-standin");
      const standIn = await bundleText("browser");
      expect(standIn).toContain("tarnwick-standin");
    },
  );
});
