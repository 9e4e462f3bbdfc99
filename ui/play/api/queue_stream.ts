/**
 * Address of the queue's event stream. The token travels in the query because the stream is
 * opened without custom headers.
 */
export function queueStreamUrl(apiBaseUrl: string, token: string, serverId: string): string {
  return (
    apiBaseUrl.replace(/\/$/, "") +
    "/queue/stream?token=" +
    encodeURIComponent(token) +
    "&serverId=" +
    encodeURIComponent(serverId)
  );
}
