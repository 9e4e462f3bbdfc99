import { api } from "@/core/api/client";
import { attachmentApiPath, attachmentMimeType } from "../model/attachment_path";

export const ATTACHMENT_TIMEOUT_MS = 30_000;

/** An attachment's bytes, read with the session token, as a local object URL the caller must release. */
export async function fetchAttachmentUrl(
  attachment: string,
  signal?: AbortSignal,
): Promise<string> {
  const { data } = await api.get<ArrayBuffer>(attachmentApiPath(attachment), {
    responseKind: "bytes",
    timeoutMs: ATTACHMENT_TIMEOUT_MS,
    signal,
  });
  // The type lets the player pick a decoder without sniffing.
  return URL.createObjectURL(new Blob([data], { type: attachmentMimeType(attachment) }));
}
