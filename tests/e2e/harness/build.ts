import { spawn } from "node:child_process";
import { cp, mkdtemp, readdir, readFile, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { uiRoot } from "./paths.ts";

/**
 * The address the interface is built against, in place of a suite's stand-in API: each suite's
 * copy names its own instead. It never resolves, so a copy that kept it fails at its first call.
 */
const STAND_IN_ORIGIN = "http://stand-in-api.invalid";
// The built files that can carry the address; the others (images, fonts) are copied as they are.
const TEXT_FILE = /\.(html|js|css|json|svg)$/;

/**
 * Builds the interface with the browser stand-in of the host into `outDir`, pointed at
 * STAND_IN_ORIGIN: the same `vite build` the host build runs, only with VITE_BRIDGE=browser.
 * `make test-e2e` builds it once for all the suites and names the folder in
 * TARNWICK_E2E_INTERFACE.
 */
export async function buildInterfaceTemplate(outDir: string, home: string): Promise<void> {
  const env = {
    ...process.env,
    HOME: home,
    VITE_BRIDGE: "browser",
    VITE_API_BASE_URL: `${STAND_IN_ORIGIN}/api`,
    VITE_SITE_URL: STAND_IN_ORIGIN,
  };
  const output: string[] = [];
  const code = await new Promise<number | null>((resolve, reject) => {
    const child = spawn(
      path.join(uiRoot, "node_modules/.bin/vite"), // Each build has its own folder, so builds running side by side do not collide.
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
}

/**
 * The interface for one suite, pointed at its stand-in API (apiOrigin, also the site's address),
 * in a fresh folder: a copy of the run's build (TARNWICK_E2E_INTERFACE), or of one made here when
 * the suite runs on its own.
 */
export async function buildInterface(apiOrigin: string, home: string): Promise<string> {
  const outDir = await mkdtemp(path.join(tmpdir(), "tarnwick-ui-"));
  const template = process.env.TARNWICK_E2E_INTERFACE;
  if (template) await cp(template, outDir, { recursive: true });
  else await buildInterfaceTemplate(outDir, home);
  for (const entry of await readdir(outDir, { recursive: true, withFileTypes: true })) {
    if (!entry.isFile() || !TEXT_FILE.test(entry.name)) continue;
    const file = path.join(entry.parentPath, entry.name);
    const text = await readFile(file, "utf8");
    if (text.includes(STAND_IN_ORIGIN))
      await writeFile(file, text.replaceAll(STAND_IN_ORIGIN, apiOrigin));
  }
  return outDir;
}
