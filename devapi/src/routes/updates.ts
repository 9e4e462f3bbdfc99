// The launcher's update feed and its packages, signed with the stand-in's own minisign key (keys/).
import { execFile } from "node:child_process";
import { createHash, randomBytes } from "node:crypto";
import { createReadStream } from "node:fs";
import { open, readFile, stat, writeFile } from "node:fs/promises";
import path from "node:path";
import { Readable } from "node:stream";
import { setTimeout as sleep } from "node:timers/promises";
import { promisify } from "node:util";
import type { FastifyInstance } from "fastify";
import type { Context } from "../context.ts";
import { devapiRoot } from "../fixtures.ts";
import { fail, notFound } from "../http.ts";
import type { State } from "../state.ts";
import type { Release } from "../state/releases.ts";
import { compareVersions, isVersion } from "../versions.ts";

const run = promisify(execFile);
export const SIGNING_KEY = path.join(devapiRoot, "keys", "update.key");
export const DEFAULT_PLATFORMS = ["windows-x86_64", "linux-x86_64"];
/** Large enough for a download to report progress in several steps, small enough for tests. */
const PACKAGE_BYTES = 256 * 1024;

/** The feed's answer for one launcher, as the host's update component reads it. */
export interface FeedRelease {
  version: string;
  notes: string;
  pub_date: string;
  url: string;
  signature: string;
}

export interface PublishOptions {
  version: string;
  notes?: string;
  platforms?: string[];
  /** Alters the package after signing, so that a launcher's signature check must refuse it. */
  tamper?: boolean;
  /** A package built by `make package` (a file of out/packages/) to serve instead of a made-up one. */
  sourcePath?: string;
  /** Serves the package at this rate (a slow connection), so a client can be watched mid-download. */
  bytesPerSecond?: number;
  /** Breaks the next transfer off after this share of the file (0 to 1), as a dropped connection. */
  cutAt?: number;
  /**
   * Signs the package as this version while the feed announces `version`: an old release's
   * package replayed under a newer number, which a launcher must refuse.
   */
  signedAs?: string;
}

/** Where `make package` leaves its packages; the control surface may publish only files from there. */
export const BUILT_PACKAGES_DIR = path.join(devapiRoot, "..", "out", "packages");

/**
 * The trusted comment every release is signed with, as `make package` writes it
 * (scripts/package): the launcher reads the version from it and refuses the package under any
 * other announced version.
 */
export function releaseStamp(version: string, fileName: string, timestamp: number): string {
  return `timestamp:${timestamp}\tfile:${fileName}\tversion:${version}`;
}

export async function publishRelease(ctx: Context, options: PublishOptions): Promise<Release> {
  const { state } = ctx;
  const fileName = options.sourcePath
    ? path.basename(options.sourcePath)
    : `tarnwick-launcher-${options.version}-setup.exe`;
  const filePath = path.join(state.packagesDir, fileName);
  let body: Buffer;
  if (options.sourcePath) {
    body = await readFile(options.sourcePath);
  } else {
    const header = Buffer.from(
      `Tarnwick launcher ${options.version} installer (stand-in package)\n`,
    );
    body = Buffer.concat([header, randomBytes(PACKAGE_BYTES - header.length)]);
  }
  await writeFile(filePath, body);
  const signaturePath = `${filePath}.minisig`;
  const comment = releaseStamp(
    options.signedAs ?? options.version,
    fileName,
    Math.floor(state.now() / 1000),
  );
  try {
    await run(
      "minisign",
      ["-S", "-s", SIGNING_KEY, "-m", filePath, "-x", signaturePath, "-t", comment],
      { timeout: 20000 },
    );
  } catch (error) {
    throw fail(
      500,
      `La signature du paquet a échoué : ${(error as Error).message}`,
      `Signing the package failed: ${(error as Error).message}`,
    );
  }
  if (options.tamper) {
    body[body.length - 1] = (body[body.length - 1] ?? 0) ^ 0xff;
    await writeFile(filePath, body);
  }
  const signature = (await readFile(signaturePath)).toString("base64");
  const release: Release = {
    version: options.version,
    notes: options.notes ?? `Version ${options.version} du launcher.`,
    pubDate: new Date(state.now()).toISOString(),
    platforms: options.platforms ?? DEFAULT_PLATFORMS,
    fileName,
    filePath,
    signature,
    bytesPerSecond: options.bytesPerSecond,
    etag: `"${createHash("sha256").update(body).digest("hex").slice(0, 32)}"`,
    cutAtByte: options.cutAt === undefined ? undefined : Math.floor(body.length * options.cutAt),
  };
  state.release = release;
  ctx.print(
    `[devapi] mise à jour ${options.version} publiée${options.tamper ? " (paquet altéré)" : ""}` +
      (options.signedAs ? ` (signée comme ${options.signedAs})` : ""),
  );
  return release;
}

export function feedAnswer(
  ctx: Context,
  state: State,
  target: string,
  arch: string,
  current: string,
): FeedRelease | null {
  const release = state.release;
  if (!release || !release.platforms.includes(`${target}-${arch}`)) return null;
  if (compareVersions(release.version, current) <= 0) return null;
  return {
    version: release.version,
    notes: release.notes,
    pub_date: release.pubDate,
    url: `${ctx.origin()}/api/updates/files/${encodeURIComponent(release.fileName)}`,
    signature: release.signature,
  };
}

/**
 * Bytes `start` to `end` (exclusive) of the file: in tenth-of-a-second slices at
 * `bytesPerSecond` when set, else 64 KiB at a time; until the range ends or the client goes.
 */
async function* fileRange(
  filePath: string,
  start: number,
  end: number,
  bytesPerSecond: number | undefined,
  request: NodeJS.EventEmitter,
): AsyncGenerator<Buffer> {
  const gone = new AbortController();
  request.once("close", () => gone.abort());
  const file = await open(filePath);
  try {
    const slice = Buffer.alloc(
      bytesPerSecond ? Math.max(1, Math.floor(bytesPerSecond / 10)) : 64 * 1024,
    );
    for (let at = start; at < end;) {
      const { bytesRead } = await file.read(slice, 0, Math.min(slice.length, end - at), at);
      if (bytesRead === 0) return;
      at += bytesRead;
      yield Buffer.from(slice.subarray(0, bytesRead));
      if (bytesPerSecond)
        await sleep(100, undefined, { signal: gone.signal }).catch(() => undefined);
      if (gone.signal.aborted) return;
    }
  } finally {
    await file.close();
  }
}

/** The first byte a `Range: bytes=N-` asks for, when If-Range still names this package. */
function resumeOffset(
  range: string | undefined,
  ifRange: string | undefined,
  release: Release,
  size: number,
): number | undefined {
  const match = range?.match(/^bytes=(\d+)-$/);
  if (!match || ifRange !== release.etag) return undefined;
  const from = Number(match[1]);
  return from < size ? from : undefined;
}

export function registerUpdateRoutes(app: FastifyInstance, ctx: Context): void {
  const { state } = ctx;

  app.get<{ Params: { target: string; arch: string; version: string } }>(
    "/updates/launcher/:target/:arch/:version",
    async (req, reply) => {
      const { target, arch, version } = req.params;
      if (!isVersion(version))
        throw fail(400, `Version invalide : ${version}`, `Invalid version: ${version}`);
      const answer = feedAnswer(ctx, state, target, arch, version);
      if (!answer) return reply.code(204).send();
      return answer;
    },
  );

  app.get<{ Params: { name: string } }>("/updates/files/:name", async (req, reply) => {
    const release = state.release;
    if (!release || req.params.name !== release.fileName)
      throw notFound("Paquet introuvable.", "Package not found.");
    const { size } = await stat(release.filePath);
    const range = req.headers.range;
    const ifRange = req.headers["if-range"];
    const from = resumeOffset(
      range,
      typeof ifRange === "string" ? ifRange : undefined,
      release,
      size,
    );
    ctx.print(
      `[devapi] paquet ${release.fileName} demandé` +
        (range ? ` (Range: ${range}, If-Range: ${ifRange ?? "-"})` : "") +
        (from !== undefined ? ` : suite à partir de l'octet ${from}` : ""),
    );
    reply.header("content-type", "application/octet-stream");
    reply.header("accept-ranges", "bytes");
    reply.header("etag", release.etag);
    reply.header("content-disposition", `attachment; filename="${release.fileName}"`);
    const start = from ?? 0;
    if (from !== undefined) {
      reply.code(206);
      reply.header("content-range", `bytes ${from}-${size - 1}/${size}`);
    }
    reply.header("content-length", String(size - start));
    // A cut is a dropped connection: the body stops short of its announced length.
    const cut = release.cutAtByte;
    release.cutAtByte = undefined;
    const end = cut !== undefined && cut > start ? cut : size;
    if (end < size) ctx.print(`[devapi] transfert coupé après l'octet ${end} sur ${size}`);
    if (!release.bytesPerSecond && end === size && start === 0)
      return reply.send(createReadStream(release.filePath));
    const body = fileRange(release.filePath, start, end, release.bytesPerSecond, req.raw);
    if (end === size) return reply.send(Readable.from(body));
    // Head and bytes written by hand, then the connection closed once they are out.
    reply.hijack();
    const res = reply.raw;
    res.writeHead(reply.statusCode, reply.getHeaders() as Record<string, string>);
    for await (const chunk of body) {
      if (!res.write(chunk)) await new Promise((drained) => res.once("drain", drained));
    }
    res.socket?.end();
  });
}
