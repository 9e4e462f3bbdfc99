// Just enough of the WebDriver protocol to run scripts in the launcher's own web view.
import { start, type Running } from "./proc.ts";
import { portInUse } from "./servers.ts";
import { waitFor } from "./proc.ts";
import { createServer } from "node:net";

function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      const port = typeof address === "object" && address ? address.port : 0;
      server.close(() => resolve(port));
    });
  });
}

export interface Session {
  execute<T>(script: string, args?: unknown[]): Promise<T>;
  executeAsync<T>(script: string, args?: unknown[]): Promise<T>;
  /** What the driver and the program it started wrote so far. */
  lines(): readonly string[];
  /** The driver's process: the program it started and that one's helpers are in its session. */
  pid: number;
  close(): Promise<void>;
}

export async function openSession(binary: string, env: NodeJS.ProcessEnv): Promise<Session> {
  const port = await freePort();
  const driver: Running = start("WebKitWebDriver", [`--port=${port}`], env);
  await waitFor("WebKitWebDriver", () => portInUse(port), 30000);
  const base = `http://127.0.0.1:${port}`;
  const call = async (method: string, route: string, body?: unknown) => {
    const res = await fetch(base + route, {
      method,
      headers: { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = (await res.json()) as { value: unknown };
    if (!res.ok) throw new Error(`WebDriver ${method} ${route}: ${JSON.stringify(json.value)}`);
    return json.value;
  };
  const created = (await call("POST", "/session", {
    capabilities: {
      alwaysMatch: { "webkitgtk:browserOptions": { binary, args: ["--automation"] } },
    },
  })) as { sessionId: string };
  const id = created.sessionId;
  await call("POST", `/session/${id}/timeouts`, { script: 300000 });
  return {
    execute: async (script, args = []) =>
      (await call("POST", `/session/${id}/execute/sync`, { script, args })) as never,
    executeAsync: async (script, args = []) =>
      (await call("POST", `/session/${id}/execute/async`, { script, args })) as never,
    lines: () => driver.lines(),
    pid: driver.child.pid!,
    async close() {
      await call("DELETE", `/session/${id}`).catch(() => undefined);
      await driver.stop();
    },
  };
}
