// Assembles the stand-in: fastify on 127.0.0.1, CORS for the launcher's origins, the web API under /api,
// the site pages at the root and the control surface under /__dev/.
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import cors from "@fastify/cors";
import multipart from "@fastify/multipart";
import Fastify, { type FastifyError, type FastifyInstance } from "fastify";
import type { Context } from "./context.ts";
import { HttpError, langOf } from "./http.ts";
import { tickQueues } from "./queue.ts";
import { registerAuthRoutes } from "./routes/auth.ts";
import { registerDevRoutes } from "./routes/dev.ts";
import { registerNotificationRoutes } from "./routes/notifications.ts";
import { registerLinkingPages, registerSitePages } from "./routes/pages.ts";
import { registerPlayRoutes } from "./routes/play.ts";
import { registerRecruitmentRoutes } from "./routes/recruitment.ts";
import { registerShopRoutes } from "./routes/shop.ts";
import { registerTicketRoutes } from "./routes/tickets.ts";
import { BUILT_PACKAGES_DIR, registerUpdateRoutes } from "./routes/updates.ts";
import { State } from "./state.ts";
import { Traffic } from "./traffic.ts";

export const HOST = "127.0.0.1";
export const DEFAULT_PORT = 8787;

export interface ServerOptions {
  port?: number;
  /** Period of the automatic queue; 0 leaves the queue to the control surface alone. */
  queueTickMs?: number;
  print?: (line: string) => void;
  /** Folder of packages the control surface may publish by name (default: out/packages of the repository). */
  builtPackagesDir?: string;
}

export interface RunningServer {
  app: FastifyInstance;
  state: State;
  /** "http://127.0.0.1:PORT" */
  origin: string;
  port: number;
  close(): Promise<void>;
}

/**
 * How long an engine may keep a granted preflight, in seconds. Every signed-in request carries
 * `Authorization`, so each needs one, and the launcher's 5 s timers would otherwise pay one before
 * nearly every request: both engines keep a preflight 5 s when the reply names no lifetime.
 * WebView2 (Chromium) keeps at most 7200 s of this and WebKitGTK at most 600 s.
 */
export const PREFLIGHT_MAX_AGE_S = 7200;

const INTERNAL_ORIGINS = new Set(["tarnwick-app://main", "https://tarnwick-app.localhost"]);
const LOOPBACK_ORIGIN = /^http:\/\/(127\.0\.0\.1|localhost)(:\d{1,5})?$/;

export function isAllowedOrigin(origin: string | undefined): boolean {
  // Requests without an Origin (the host's own update check, curl, tests) are not cross-origin requests.
  return origin === undefined || INTERNAL_ORIGINS.has(origin) || LOOPBACK_ORIGIN.test(origin);
}

export async function startServer(options: ServerOptions = {}): Promise<RunningServer> {
  const workDir = mkdtempSync(path.join(tmpdir(), "tarnwick-devapi-"));
  const uploadsDir = path.join(workDir, "uploads");
  const packagesDir = path.join(workDir, "packages");
  mkdirSync(uploadsDir);
  mkdirSync(packagesDir);

  const state = new State({ uploadsDir, packagesDir });
  let origin = "";
  const ctx: Context = {
    state,
    traffic: new Traffic(),
    origin: () => origin,
    print: options.print ?? ((line) => console.log(line)),
    builtPackagesDir: options.builtPackagesDir ?? BUILT_PACKAGES_DIR,
  };

  const app = Fastify({ logger: false, forceCloseConnections: true, bodyLimit: 1024 * 1024 });

  await app.register(cors, {
    origin: (requestOrigin, callback) => callback(null, isAllowedOrigin(requestOrigin)),
    methods: ["GET", "POST", "PATCH", "DELETE", "OPTIONS"],
    allowedHeaders: ["Authorization", "X-Lang", "Content-Type", "Accept"],
    maxAge: PREFLIGHT_MAX_AGE_S,
  });
  await app.register(multipart);

  // Requests "without a body" may still say they are JSON; an empty JSON body is read as no body.
  // Anything else goes through fastify's own parser, which refuses prototype-poisoning keys.
  const secureJson = app.getDefaultJsonParser("error", "error");
  app.addContentTypeParser("application/json", { parseAs: "string" }, (req, body, done) => {
    const textBody = typeof body === "string" ? body : body.toString("utf8");
    if (textBody.trim() === "") return done(null, undefined);
    // The default parser answers through the callback; its type also allows the promise form.
    void secureJson(req, textBody, (error, value) => {
      if (error)
        done(
          new HttpError(400, { fr: "Corps JSON invalide.", en: "Invalid JSON body." }),
          undefined,
        );
      else done(null, value);
    });
  });
  // The browser forms of the payment and linking pages.
  app.addContentTypeParser(
    "application/x-www-form-urlencoded",
    { parseAs: "string" },
    (_req, body, done) => {
      done(
        null,
        Object.fromEntries(
          new URLSearchParams(typeof body === "string" ? body : body.toString("utf8")),
        ),
      );
    },
  );

  app.setErrorHandler((error: FastifyError | HttpError, req, reply) => {
    const lang = langOf(req);
    if (error instanceof HttpError) return reply.code(error.status).send(error.body(lang));
    const status =
      typeof error.statusCode === "number" && error.statusCode >= 400 && error.statusCode < 500
        ? error.statusCode
        : 500;
    if (status === 500) {
      ctx.print(
        `[devapi] erreur interne sur ${req.method} ${req.url} : ${error.stack ?? error.message}`,
      );
      return reply
        .code(500)
        .send({ message: lang === "en" ? "Internal server error." : "Erreur interne du serveur." });
    }
    const known: Record<number, [string, string]> = {
      413: ["Requête trop volumineuse.", "Request too large."],
      415: ["Type de contenu non pris en charge.", "Unsupported content type."],
    };
    const [fr, en] = known[status] ?? ["Requête invalide.", "Invalid request."];
    return reply.code(status).send({ message: lang === "en" ? en : fr });
  });

  app.setNotFoundHandler((req, reply) => {
    const lang = langOf(req);
    const route = `${req.method} ${req.url.split("?")[0]}`;
    reply
      .code(404)
      .send({ message: lang === "en" ? `Unknown route: ${route}` : `Route inconnue : ${route}` });
  });

  await app.register(
    async (api) => {
      api.addHook("onRequest", async (req, reply) => {
        if (ctx.traffic.take(req, reply)) return reply;
        await ctx.traffic.pass(req);
      });
      registerAuthRoutes(api, ctx);
      registerLinkingPages(api, ctx);
      registerNotificationRoutes(api, ctx);
      registerPlayRoutes(api, ctx);
      registerShopRoutes(api, ctx);
      registerTicketRoutes(api, ctx);
      registerRecruitmentRoutes(api, ctx);
      registerUpdateRoutes(api, ctx);
    },
    { prefix: "/api" },
  );
  registerSitePages(app, ctx);
  registerDevRoutes(app, ctx);

  // Event streams never end on their own; they must be ended before fastify can finish closing.
  app.addHook("preClose", async () => {
    ctx.traffic.hold(false);
    state.hub.closeAll();
  });

  try {
    await app.listen({ host: HOST, port: options.port ?? DEFAULT_PORT });
  } catch (error) {
    await app.close();
    rmSync(workDir, { recursive: true, force: true });
    throw error;
  }
  const address = app.server.address();
  const port =
    typeof address === "object" && address ? address.port : (options.port ?? DEFAULT_PORT);
  origin = `http://${HOST}:${port}`;

  const tickMs = options.queueTickMs ?? 0;
  const ticker = tickMs > 0 ? setInterval(() => tickQueues(state), tickMs) : null;
  ticker?.unref();

  return {
    app,
    state,
    origin,
    port,
    async close() {
      if (ticker) clearInterval(ticker);
      await app.close();
      rmSync(workDir, { recursive: true, force: true });
    },
  };
}
