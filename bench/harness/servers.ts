// The loopback services a run needs: the stand-in API, the built interface for the browser
// baseline, and a plain file server for the update packages.
import { spawn, type ChildProcess } from "node:child_process";
import { createConnection } from "node:net";
import path from "node:path";
import { createInterface } from "node:readline";
import { whileRunning } from "./cleanup.ts";
import { waitFor } from "./proc.ts";

export function portInUse(port: number): Promise<boolean> {
  return new Promise((resolve) => {
    const socket = createConnection({ host: "127.0.0.1", port });
    socket.once("connect", () => (socket.destroy(), resolve(true)));
    socket.once("error", () => resolve(false));
  });
}

export interface DevApi {
  origin: string;
  stop(): Promise<void>;
}

/** The stand-in API on the port the dev build has compiled in. */
export async function startDevApi(
  root: string,
  port: number,
  env: NodeJS.ProcessEnv,
): Promise<DevApi> {
  // Another suite may hold the port for a while; the dev build can only talk to this one.
  await waitFor(`port ${port} to be free`, async () => !(await portInUse(port)), 300000, 500);
  const child: ChildProcess = spawn(
    path.join(root, "devapi/node_modules/.bin/tsx"),
    ["src/main.ts", "--port", String(port)],
    {
      cwd: path.join(root, "devapi"),
      env,
      // tsx runs the server in a child node of its own: the group is what holds the port.
      detached: true,
      stdio: ["ignore", "pipe", "pipe"],
    },
  );
  const forget = whileRunning(() => process.kill(-child.pid!, "SIGKILL"));
  child.once("exit", forget);
  const lines: string[] = [];
  createInterface({ input: child.stderr! }).on("line", (l) => lines.push(l));
  const origin = await new Promise<string>((resolve, reject) => {
    createInterface({ input: child.stdout! }).on("line", (line) => {
      const m = line.match(/^DEVAPI_LISTENING (\S+)/);
      if (m) resolve(m[1]);
    });
    child.once("exit", (code) => reject(new Error(`devapi ended (${code}): ${lines.join("\n")}`)));
  });
  return {
    origin,
    stop: () =>
      new Promise((resolve) => {
        if (child.exitCode !== null) return resolve();
        child.once("exit", () => resolve());
        process.kill(-child.pid!, "SIGTERM");
      }),
  };
}

// The same folder server as the journeys.
export { serveFolder, type Served } from "../../tests/e2e/harness/static_server.ts";

/** Builds the interface with the browser stand-in of the host, as the journeys do. */
export async function buildBrowserInterface(
  root: string,
  outDir: string,
  apiOrigin: string,
  env: NodeJS.ProcessEnv,
) {
  const output: string[] = [];
  const code = await new Promise<number | null>((resolve, reject) => {
    const child = spawn(
      path.join(root, "ui/node_modules/.bin/vite"),
      ["build", "--outDir", outDir, "--emptyOutDir", "--bypass-lock", "--logLevel", "warn"],
      {
        cwd: path.join(root, "ui"),
        env: {
          ...env,
          VITE_BRIDGE: "browser",
          VITE_API_BASE_URL: `${apiOrigin}/api`,
          VITE_SITE_URL: apiOrigin,
        },
        stdio: ["ignore", "pipe", "pipe"],
      },
    );
    child.stdout!.on("data", (c) => output.push(String(c)));
    child.stderr!.on("data", (c) => output.push(String(c)));
    child.once("error", reject);
    child.once("exit", resolve);
  });
  if (code !== 0) throw new Error(`vite build failed (${code}):\n${output.join("")}`);
}
