import { spawn, type ChildProcess } from "node:child_process";
import { devapiRoot } from "./paths";
import { waitUntil } from "./ports";

export interface DevApi {
  origin: string;
  /** Calls the stand-in's control surface (`/__dev/...`) and gives its JSON reply. */
  control<T = unknown>(path: string, body?: unknown, method?: string): Promise<T>;
  stop(): Promise<void>;
}

/** Starts the local stand-in API on the given port, with its own HOME, and waits until it answers. */
export async function startDevApi(port: number, home: string): Promise<DevApi> {
  const origin = `http://127.0.0.1:${port}`;
  const output: string[] = [];
  const child: ChildProcess = spawn(
    process.execPath,
    ["--import", "tsx", "src/main.ts", "--port", String(port)],
    {
      cwd: devapiRoot,
      env: {
        ...process.env,
        HOME: home,
        XDG_CONFIG_HOME: `${home}/.config`,
        XDG_DATA_HOME: `${home}/.local/share`,
      },
      stdio: ["ignore", "pipe", "pipe"],
    },
  );
  child.stdout?.on("data", (chunk) => output.push(String(chunk)));
  child.stderr?.on("data", (chunk) => output.push(String(chunk)));
  let exited: number | null | undefined;
  child.once("exit", (code) => (exited = code));

  try {
    await waitUntil("the stand-in API", async () => {
      if (exited !== undefined) throw new Error(`exited with ${exited}:\n${output.join("")}`);
      const reply = await fetch(`${origin}/api/site/state`);
      return reply.status < 500;
    });
  } catch (error) {
    child.kill("SIGTERM");
    throw error;
  }

  return {
    origin,
    async control<T>(path: string, body?: unknown, method = body === undefined ? "GET" : "POST") {
      const reply = await fetch(`${origin}/__dev${path}`, {
        method,
        headers: body === undefined ? {} : { "Content-Type": "application/json" },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      if (!reply.ok)
        throw new Error(`/__dev${path} answered ${reply.status}: ${await reply.text()}`);
      const text = await reply.text();
      return (text ? JSON.parse(text) : null) as T;
    },
    async stop() {
      if (exited !== undefined) return;
      const gone = new Promise<void>((resolve) => child.once("exit", () => resolve()));
      child.kill("SIGTERM");
      await gone;
    },
  };
}
