// Which files a ticket may carry: the type, the size and how many.

import { ACCEPTED_MIME_TYPES } from "./media_types";

export const PICKER_ACCEPT = ACCEPTED_MIME_TYPES.join(",");
export const MAX_FILES = 5;
export const MAX_IMAGE_MB = 10;
export const MAX_VIDEO_MB = 100;
const MIB = 1024 * 1024;

export interface AttachmentError {
  key: "tickets:create.errors.unsupportedType" | "tickets:create.errors.fileTooLarge";
  params: { name: string; maxMb?: number };
}

export interface TakenFiles<F> {
  files: F[];
  error: AttachmentError | null;
}

interface FileLike {
  name: string;
  type: string;
  size: number;
}

/**
 * Takes one batch (a pick or a drop) into the chosen list. Rejected files are skipped and
 * the error shown is that of the last rejected one; files beyond the fifth are dropped silently.
 */
export function takeFiles<F extends FileLike>(
  chosen: readonly F[],
  batch: Iterable<F>,
): TakenFiles<F> {
  let error: AttachmentError | null = null;
  const kept: F[] = [];
  for (const file of batch) {
    if (!ACCEPTED_MIME_TYPES.includes(file.type)) {
      error = { key: "tickets:create.errors.unsupportedType", params: { name: file.name } };
      continue;
    }
    const maxMb = file.type.startsWith("video/") ? MAX_VIDEO_MB : MAX_IMAGE_MB;
    if (file.size > maxMb * MIB) {
      error = { key: "tickets:create.errors.fileTooLarge", params: { maxMb, name: file.name } };
      continue;
    }
    kept.push(file);
  }
  return { files: [...chosen, ...kept].slice(0, MAX_FILES), error };
}

/**
 * The reply composer's pick replaces its choice: checked like a new ticket's files, so a file the
 * server would refuse after a long upload is refused here at once, and the first five are kept.
 */
export function replaceReplyFiles<F extends FileLike>(picked: Iterable<F>): TakenFiles<F> {
  return takeFiles([], picked);
}
