// Command line of the stand-in: `node --import tsx src/main.ts [--port N] [--queue-tick MS]`.
// Prints "DEVAPI_LISTENING http://127.0.0.1:PORT" once it accepts requests, so scripts can start it on port 0.
import { parseArgs } from "node:util";
import { DEFAULT_PORT, startServer } from "./server.ts";

const DEFAULT_QUEUE_TICK_MS = 3000;

function whole(value: string | undefined, name: string, fallback: number, max: number): number {
  if (value === undefined) return fallback;
  if (!/^\d+$/.test(value) || Number(value) > max) {
    console.error(`devapi: --${name} expects a whole number from 0 to ${max}, got "${value}"`);
    process.exit(2);
  }
  return Number(value);
}

const { values } = parseArgs({
  options: {
    port: { type: "string" },
    "queue-tick": { type: "string" },
    help: { type: "boolean", short: "h" },
  },
});

if (values.help) {
  console.log(`usage: devapi [--port N] [--queue-tick MS]
  --port N         port on 127.0.0.1 (default ${DEFAULT_PORT}; 0 picks a free one)
  --queue-tick MS  the queue lets one player in every MS milliseconds while one of ours waits
                   (default ${DEFAULT_QUEUE_TICK_MS}; 0 leaves it to /__dev/queue/advance and /__dev/queue/admit)`);
  process.exit(0);
}

const port = whole(values.port ?? process.env.DEVAPI_PORT, "port", DEFAULT_PORT, 65535);
const queueTickMs = whole(values["queue-tick"], "queue-tick", DEFAULT_QUEUE_TICK_MS, 3600000);

try {
  const server = await startServer({ port, queueTickMs });
  console.log(`DEVAPI_LISTENING ${server.origin}`);
  console.log(`[devapi] web API ${server.origin}/api, control surface ${server.origin}/__dev/`);
  let stopping = false;
  const stop = () => {
    if (stopping) return;
    stopping = true;
    server.close().then(
      () => process.exit(0),
      (error: unknown) => {
        console.error(`devapi: cannot stop cleanly: ${(error as Error).message}`);
        process.exit(1);
      },
    );
  };
  process.on("SIGINT", stop);
  process.on("SIGTERM", stop);
} catch (error) {
  console.error(`devapi: cannot start: ${(error as Error).message}`);
  process.exit(1);
}
