// A loopback update feed for the packaging tests: answers the feed address with the entry that
// scripts/package wrote, and serves the package files beside it.
//   node feed_server.mjs DIR CURRENT_VERSION     (prints "FEED_LISTENING http://127.0.0.1:PORT")
import { createReadStream, readFileSync, statSync } from "node:fs";
import { createServer } from "node:http";
import path from "node:path";

const [dir, current] = process.argv.slice(2);
const server = createServer((request, response) => {
  const url = new URL(request.url ?? "/", "http://127.0.0.1");
  const feed = url.pathname.match(/^\/updates\/launcher\/(windows|linux)\/x86_64\/([^/]+)$/);
  if (feed) {
    if (feed[2] !== current) return response.writeHead(204).end();
    const entry = readFileSync(path.join(dir, `feed-${feed[1]}-x86_64.json`));
    return response.writeHead(200, { "Content-Type": "application/json" }).end(entry);
  }
  const name = url.pathname.match(/^\/files\/([A-Za-z0-9._-]+)$/)?.[1];
  if (!name) return response.writeHead(404).end();
  const file = path.join(dir, name);
  try {
    const size = statSync(file).size;
    response.writeHead(200, { "Content-Type": "application/octet-stream", "Content-Length": size });
    createReadStream(file).pipe(response);
  } catch {
    response.writeHead(404).end();
  }
});
server.listen(0, "127.0.0.1", () => {
  const { port } = server.address();
  console.log(`FEED_LISTENING http://127.0.0.1:${port}`);
});
process.on("SIGTERM", () => server.close(() => process.exit(0)));
