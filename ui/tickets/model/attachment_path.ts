// Where an attachment's bytes are read from, and how it is shown.

import { mediaOfExtension, type MediaKind } from "./media_types";

const ABSOLUTE = /^https?:\/\//i;

/** A segment of a URL's path, which the URL has percent-encoded already, back to its plain text. */
function decodedSegment(segment: string): string {
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}

/** The web API path from which a server attachment is fetched. */
export function attachmentApiPath(attachment: string): string {
  let path = attachment;
  let encoded = false;
  if (ABSOLUTE.test(attachment)) {
    try {
      path = new URL(attachment).pathname;
      encoded = true;
    } catch {
      path = attachment;
    }
  }
  const marker = path.indexOf("/uploads/tickets/");
  if (marker >= 0) {
    // The file's name is the last segment after the marker; a bare folder has none.
    const rest = path.slice(marker + "/uploads/tickets/".length);
    const last = rest
      .split("/")
      .filter((segment) => segment !== "")
      .pop();
    if (last) return "/tickets/files/" + encodeURIComponent(encoded ? decodedSegment(last) : last);
  }
  if (path.startsWith("/api/uploads/")) return path.slice("/api".length);
  return path;
}

/** The address that opens an attachment before, or without, its bytes. */
export function attachmentOpenAddress(attachment: string, apiBase: string): string {
  if (ABSOLUTE.test(attachment) || attachment.startsWith("blob:")) return attachment;
  const base = apiBase.replace(/\/+$/, "");
  return base + (attachment.startsWith("/") ? "" : "/") + attachment;
}

export type AttachmentKind = MediaKind | "other";

function extensionOf(attachment: string): string {
  const path = attachment.split("?")[0];
  const name = path.split("/").pop() ?? "";
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot + 1).toLowerCase();
}

/** Classified by the extension of the path, ignoring any query and letter case. */
export function attachmentKind(attachment: string): AttachmentKind {
  return mediaOfExtension(extensionOf(attachment))?.kind ?? "other";
}

export function attachmentMimeType(attachment: string): string {
  return mediaOfExtension(extensionOf(attachment))?.type ?? "application/octet-stream";
}
