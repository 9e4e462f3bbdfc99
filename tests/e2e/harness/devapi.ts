import { spawn, type ChildProcess } from "node:child_process";
import path from "node:path";
import { devapiRoot } from "./paths.ts";
import { waitUntil } from "./ports.ts";

export interface DevApi {
  /** "http://127.0.0.1:PORT" */
  origin: string;
  /** Calls the stand-in's control surface (`/__dev/...`): a GET, or a POST of `body`; gives its JSON reply. */
  control<T = unknown>(route: string, body?: unknown): Promise<T>;
  stop(): Promise<void>;
}

export interface DevApiOptions {
  /** The loopback port; a free one when left out. */
  port?: number;
  /** More of the stand-in's command-line options, such as ["--queue-tick", "0"]. */
  args?: string[];
}

/** Starts the local stand-in API with its folders under `home`, and waits until it listens. */
export async function startDevApi(home: string, options: DevApiOptions = {}): Promise<DevApi> {
  const output: string[] = [];
  const child: ChildProcess = spawn(
    process.execPath,
    [
      "--import",
      "tsx",
      "src/main.ts",
      "--port",
      String(options.port ?? 0),
      ...(options.args ?? []),
    ],
    {
      cwd: devapiRoot,
      env: {
        ...process.env,
        HOME: home,
        XDG_CONFIG_HOME: path.join(home, "devapi/config"),
        XDG_DATA_HOME: path.join(home, "devapi/data"),
      },
      stdio: ["ignore", "pipe", "pipe"],
    },
  );
  let origin: string | undefined;
  let exited: number | null | undefined;
  child.stdout?.on("data", (chunk) => {
    output.push(String(chunk));
    origin ??= /^DEVAPI_LISTENING (\S+)$/m.exec(output.join(""))?.[1];
  });
  child.stderr?.on("data", (chunk) => output.push(String(chunk)));
  child.once("exit", (code) => (exited = code));
  const stop = async () => {
    if (exited !== undefined) return;
    const gone = new Promise<void>((resolve) => child.once("exit", () => resolve()));
    child.kill("SIGTERM");
    await gone;
  };

  try {
    await waitUntil("the stand-in API", async () => {
      if (exited !== undefined)
        throw new Error(`the stand-in API ended (${exited}):\n${output.join("")}`);
      return origin !== undefined;
    });
  } catch (error) {
    await stop();
    throw error;
  }

  return {
    origin: origin!,
    async control<T>(route: string, body?: unknown) {
      const reply = await fetch(`${origin}/__dev${route}`, {
        method: body === undefined ? "GET" : "POST",
        headers: body === undefined ? {} : { "Content-Type": "application/json" },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      const text = await reply.text();
      if (!reply.ok) throw new Error(`/__dev${route} answered ${reply.status}: ${text}`);
      return (text ? JSON.parse(text) : null) as T;
    },
    stop,
  };
}
