// Launcher releases published to the update feed, from the signed fixture or from a package built in out/packages.
import { stat } from "node:fs/promises";
import path from "node:path";
import type { FastifyInstance } from "fastify";
import type { Context } from "../../context.ts";
import { Checker, notFound } from "../../http.ts";
import { isVersion } from "../../versions.ts";
import { publishRelease } from "../updates.ts";

export function registerDevUpdateRoutes(app: FastifyInstance, ctx: Context): void {
  const { state } = ctx;

  app.post("/__dev/updates/publish", async (req) => {
    const check = new Checker(req.body);
    const version = check.text("version", { required: true, trim: true, max: 64 });
    const notes = check.text("notes", { max: 5000 });
    const tamper = check.bool("tamper") ?? false;
    const platforms = check.raw("platforms");
    const builtPackage = check.text("package", { trim: true, max: 200 });
    const bytesPerSecond = check.raw("bytesPerSecond");
    const cutAt = check.raw("cutAt");
    const signedAs = check.text("signedAs", { trim: true, max: 64 });
    if (signedAs !== undefined && !isVersion(signedAs))
      check.problem(`Version invalide : ${signedAs}`, `Invalid version: ${signedAs}`);
    if (cutAt !== undefined && !(typeof cutAt === "number" && cutAt > 0 && cutAt < 1)) {
      check.problem(
        "Le champ « cutAt » doit être une part du fichier entre 0 et 1.",
        'The field "cutAt" must be a share of the file between 0 and 1.',
      );
    }
    if (
      bytesPerSecond !== undefined &&
      !(Number.isInteger(bytesPerSecond) && (bytesPerSecond as number) > 0)
    ) {
      check.problem(
        "Le champ « bytesPerSecond » doit être un entier positif.",
        'The field "bytesPerSecond" must be a positive whole number.',
      );
    }
    if (builtPackage !== undefined && !/^[A-Za-z0-9][A-Za-z0-9._-]*$/.test(builtPackage)) {
      check.problem(
        `Nom de paquet invalide : ${builtPackage}`,
        `Invalid package name: ${builtPackage}`,
      );
    }
    if (version !== undefined && !isVersion(version))
      check.problem(`Version invalide : ${version}`, `Invalid version: ${version}`);
    if (
      platforms !== undefined &&
      !(
        Array.isArray(platforms) &&
        platforms.length > 0 &&
        platforms.every((p) => typeof p === "string" && /^[a-z0-9_]+-[a-z0-9_]+$/.test(p))
      )
    ) {
      check.problem(
        'Le champ « platforms » doit être une liste comme ["windows-x86_64"].',
        'The field "platforms" must be a list such as ["windows-x86_64"].',
      );
    }
    check.done();
    let sourcePath: string | undefined;
    if (builtPackage !== undefined) {
      sourcePath = path.join(ctx.builtPackagesDir, builtPackage);
      if (
        !(await stat(sourcePath).then(
          (s) => s.isFile(),
          () => false,
        ))
      ) {
        throw notFound(
          `Paquet introuvable dans out/packages : ${builtPackage}`,
          `Package not found in out/packages: ${builtPackage}`,
        );
      }
    }
    const release = await publishRelease(ctx, {
      version: version as string,
      notes,
      tamper,
      platforms: platforms as string[] | undefined,
      sourcePath,
      bytesPerSecond: bytesPerSecond as number | undefined,
      cutAt: cutAt as number | undefined,
      signedAs,
    });
    return {
      version: release.version,
      platforms: release.platforms,
      fileName: release.fileName,
      pubDate: release.pubDate,
      signature: release.signature,
    };
  });

  app.delete("/__dev/updates", async () => {
    state.release = null;
    return { ok: true };
  });
}
