// A folder served on loopback, as the launcher's internal scheme serves the built interface: the
// journeys and the benchmarks' browser baseline both use it.
import { createReadStream } from "node:fs";
import { stat } from "node:fs/promises";
import { createServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import path from "node:path";
import { mimeTypeFor } from "../../../devapi/src/mime.ts";

export interface Served {
  /** "http://127.0.0.1:PORT" */
  origin: string;
  close(): Promise<void>;
}

export interface ServeOptions {
  /** The loopback port; a free one when left out. */
  port?: number;
  /** Pages answered by a function instead of a file, by URL path. */
  pages?: Record<string, () => string>;
}

export async function serveFolder(root: string, options: ServeOptions = {}): Promise<Served> {
  const base = path.resolve(root);
  const pages = options.pages ?? {};
  const answer = async (req: IncomingMessage, res: ServerResponse) => {
    const urlPath = decodeURIComponent(new URL(req.url ?? "/", "http://x").pathname);
    const page = pages[urlPath];
    if (page) {
      res
        .writeHead(200, { "Content-Type": mimeTypeFor(".html"), "Cache-Control": "no-store" })
        .end(page());
      return;
    }
    const file = path.resolve(base, `.${urlPath === "/" ? "/index.html" : urlPath}`);
    // Stay inside the folder whatever the request says.
    if (file !== base && !file.startsWith(base + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    try {
      const info = await stat(file);
      if (!info.isFile()) throw new Error("not a file");
      res.writeHead(200, { "Content-Type": mimeTypeFor(file), "Content-Length": info.size });
      createReadStream(file).pipe(res);
    } catch {
      res.writeHead(404).end();
    }
  };
  const server: Server = createServer((req, res) => {
    answer(req, res).catch(() => {
      // An address that does not decode is a bad request, not a hung one.
      if (!res.headersSent) res.writeHead(400);
      res.end();
    });
  });
  await new Promise<void>((resolve, reject) => {
    server.once("error", reject);
    server.listen(options.port ?? 0, "127.0.0.1", resolve);
  });
  const address = server.address();
  const port = typeof address === "object" && address ? address.port : 0;
  return {
    origin: `http://127.0.0.1:${port}`,
    close: () =>
      new Promise((resolve) => (server.closeAllConnections(), server.close(() => resolve()))),
  };
}
