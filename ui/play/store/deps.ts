import { authToken } from "@/core/api/client";
import { apiBaseUrl } from "@/core/api/config";
import { errorMessage } from "@/core/api/error_message";
import { t } from "@/core/i18n";
import type { OpenQueueStream, PlayDeps } from "./create_play_store";

/**
 * The queue stream carries its token in the query: an EventSource cannot send headers. Its own
 * reconnection is never used; the first error hands over to polling.
 */
export const openEventSourceStream: OpenQueueStream = (url, eventNames, handlers) => {
  const source = new EventSource(url);
  for (const name of eventNames) {
    source.addEventListener(name, (event) =>
      handlers.onEvent(name, String((event as MessageEvent).data)),
    );
  }
  source.onerror = () => handlers.onError();
  return { close: () => source.close() };
};

export function defaultPlayDeps(toast: PlayDeps["toast"]): PlayDeps {
  return {
    bridge: () => window.api,
    authToken,
    apiBaseUrl: () => apiBaseUrl,
    openQueueStream: openEventSourceStream,
    toast,
    translate: (key) => t(key),
    errorMessage,
    log: (line, error) => console.error(line, error),
  };
}
