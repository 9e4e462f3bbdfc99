import { api } from "@/core/api/client";

export const COMMENT_TIMEOUT_MS = 120_000;

/** The reply body in its fixed order: the trimmed text (maybe empty), "internal" false, then the files. */
export function commentForm(content: string, files: readonly File[]): FormData {
  const form = new FormData();
  form.append("content", content);
  form.append("internal", "false");
  for (const file of files) form.append("files", file, file.name);
  return form;
}

export async function postComment(
  projectId: string,
  id: string,
  content: string,
  files: readonly File[],
): Promise<void> {
  await api.post(`/tickets/${encodeURIComponent(id)}/comment`, commentForm(content, files), {
    query: { projectId },
    timeoutMs: COMMENT_TIMEOUT_MS,
  });
}
