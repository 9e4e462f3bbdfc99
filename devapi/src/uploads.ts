// Multipart bodies of ticket creation and replies: text fields plus up to five images or videos, written
// under server-chosen names so that nothing the client sends decides where a file lands.
import { createWriteStream } from "node:fs";
import { rm } from "node:fs/promises";
import path from "node:path";
import { Transform } from "node:stream";
import { pipeline } from "node:stream/promises";
import type { FastifyRequest } from "fastify";
import { fail, HttpError, text } from "./http.ts";
import { newId } from "./secrets.ts";
import { MIME_BY_EXTENSION } from "./mime.ts";

/** The types a ticket accepts, each stored under its first extension. */
const EXTENSION_BY_MIME: Record<string, string> = Object.fromEntries(
  ["png", "jpg", "gif", "webp", "mp4", "webm", "mov"].map((extension) => [
    MIME_BY_EXTENSION[extension],
    extension,
  ]),
);

export const MAX_FILES = 5;
export const MAX_IMAGE_BYTES = 10 * 1024 * 1024;
export const MAX_VIDEO_BYTES = 100 * 1024 * 1024;

export interface StoredUpload {
  name: string;
  path: string;
  mime: string;
  originalName: string;
}

export interface MultipartBody {
  fields: Record<string, string>;
  files: StoredUpload[];
}

class TooLarge extends Error {}

export async function readMultipart(
  req: FastifyRequest,
  uploadsDir: string,
): Promise<MultipartBody> {
  if (!req.isMultipart()) {
    throw fail(
      415,
      "Le corps doit être envoyé en multipart/form-data.",
      "The body must be sent as multipart/form-data.",
    );
  }
  const fields: Record<string, string> = {};
  const files: StoredUpload[] = [];
  try {
    for await (const part of req.parts({
      limits: { files: MAX_FILES, fields: 20, fieldSize: 64 * 1024, fileSize: MAX_VIDEO_BYTES },
    })) {
      if (part.type === "field") {
        if (typeof part.value === "string") fields[part.fieldname] = part.value;
        continue;
      }
      const mime = part.mimetype.toLowerCase();
      const extension = EXTENSION_BY_MIME[mime];
      const originalName = part.filename || "fichier";
      if (part.fieldname !== "files" || !extension) {
        part.file.resume();
        throw new HttpError(
          400,
          text(
            `Type de fichier non pris en charge : ${originalName}`,
            `Unsupported file type: ${originalName}`,
          ),
        );
      }
      const limit = mime.startsWith("video/") ? MAX_VIDEO_BYTES : MAX_IMAGE_BYTES;
      const name = `${newId("upl")}.${extension}`;
      const target = path.join(uploadsDir, name);
      files.push({ name, path: target, mime, originalName });
      let size = 0;
      const counter = new Transform({
        transform(chunk: Buffer, _encoding, done) {
          size += chunk.length;
          done(size > limit ? new TooLarge() : null, chunk);
        },
      });
      try {
        await pipeline(part.file, counter, createWriteStream(target));
      } catch (error) {
        if (error instanceof TooLarge) {
          part.file.resume();
          throw tooLarge(originalName, limit);
        }
        throw error;
      }
      if (part.file.truncated) throw tooLarge(originalName, limit);
    }
  } catch (error) {
    await Promise.all(files.map((f) => rm(f.path, { force: true })));
    if (error instanceof HttpError) throw error;
    const code = (error as { code?: string }).code;
    if (code === "FST_FILES_LIMIT") {
      throw fail(400, `${MAX_FILES} fichiers au maximum.`, `At most ${MAX_FILES} files.`);
    }
    if (code === "FST_REQ_FILE_TOO_LARGE") throw tooLarge("", MAX_VIDEO_BYTES);
    throw fail(400, "Corps multipart invalide.", "Invalid multipart body.");
  }
  return { fields, files };
}

function tooLarge(name: string, limit: number): HttpError {
  const mb = limit / (1024 * 1024);
  return new HttpError(
    413,
    text(
      `Fichier trop volumineux (${mb} Mo maximum) : ${name}`,
      `File too large (${mb} MB at most): ${name}`,
    ),
  );
}
