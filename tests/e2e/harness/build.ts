import { spawn } from "node:child_process";
import { mkdtemp } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { uiRoot } from "./paths.ts";

/**
 * Builds the interface with the browser stand-in of the host, pointed at the given stand-in API,
 * into a fresh folder. The same `vite build` the host build runs, only with VITE_BRIDGE=browser.
 */
export async function buildInterface(apiOrigin: string, home: string): Promise<string> {
  const outDir = await mkdtemp(path.join(tmpdir(), "tarnwick-ui-"));
  const env = {
    ...process.env,
    HOME: home,
    VITE_BRIDGE: "browser",
    VITE_API_BASE_URL: `${apiOrigin}/api`,
    VITE_SITE_URL: apiOrigin,
  };
  const output: string[] = [];
  const code = await new Promise<number | null>((resolve, reject) => {
    const child = spawn(
      path.join(uiRoot, "node_modules/.bin/vite"), // Each suite builds into its own folder, so builds running side by side do not collide.
      ["build", "--outDir", outDir, "--emptyOutDir", "--bypass-lock", "--logLevel", "warn"],
      {
        cwd: uiRoot,
        env,
        stdio: ["ignore", "pipe", "pipe"],
      },
    );
    child.stdout.on("data", (chunk) => output.push(String(chunk)));
    child.stderr.on("data", (chunk) => output.push(String(chunk)));
    child.once("error", reject);
    child.once("exit", resolve);
  });
  if (code !== 0) throw new Error(`vite build failed (${code}):\n${output.join("")}`);
  return outDir;
}
