import { api, authorizationHeader } from "../../core/api/client";
import { apiBaseUrl } from "../../core/api/config";
import { errorMessage } from "../../core/api/error_message";
import { t } from "../../core/i18n";
import type { OpenQueueStream, PlayDeps, PlayHttp } from "./createPlayStore";

type Client = typeof api;

/** The Play store works on reply bodies; the client's replies carry the status too. */
export function httpFromClient(client: Client): PlayHttp {
  return {
    get: (path, options) => client.get(path, options).then((reply) => reply.data as never),
    post: (path, body, options) =>
      client.post(path, body, options).then((reply) => reply.data as never),
    patch: (path, body, options) =>
      client.patch(path, body, options).then((reply) => reply.data as never),
    delete: (path, options) => client.delete(path, options).then((reply) => reply.data as never),
  };
}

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
    http: httpFromClient(api),
    bridge: () => window.api,
    authorizationHeader,
    apiBaseUrl: () => apiBaseUrl,
    openQueueStream: openEventSourceStream,
    toast,
    translate: (key) => t(key),
    errorMessage,
    log: (line, error) => console.error(line, error),
  };
}
