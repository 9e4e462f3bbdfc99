import {
  createApi,
  invokeCommand,
  type CallArgs,
  type CommandResult,
  type HostCommand,
  type HostEvent,
  type HostEvents,
  type TarnwickApi,
  type Transport,
  type UpdaterFactory,
} from "./api";
import { createNativeTransport } from "./native_transport";

export * from "./api";

let installed: Transport | null = null;

/** Puts a ready `window.api` on the page; also used by tests with a transport of their own. */
export function installApi(
  transport: Transport,
  updater: UpdaterFactory | null = null,
): TarnwickApi {
  installed = transport;
  const api = createApi(transport, updater);
  window.api = api;
  return api;
}

/**
 * Installs `window.api` before the first view is drawn. The transport is the host channel, except
 * in builds made with VITE_BRIDGE=browser; that test is replaced by a constant at build time, so
 * the product bundle drops the stand-in module entirely. The updater factory (ui/core/updater)
 * builds the `updater` members from the same transport and starts its own schedule.
 */
export async function installBridge(
  options: { updater?: UpdaterFactory } = {},
): Promise<TarnwickApi> {
  let transport: Transport;
  if (import.meta.env.VITE_BRIDGE === "browser") {
    const { createBrowserTransport } = await import("./browser_transport");
    const standIn = createBrowserTransport();
    window.__tarnwickStandIn = standIn.controls;
    transport = standIn;
  } else {
    transport = createNativeTransport();
  }
  return installApi(transport, options.updater ?? null);
}

/**
 * Host commands outside `window.api` (the title bar's drag strip and maximise toggle) go through
 * the same transport.
 */
export function invokeHost<C extends HostCommand>(
  cmd: C,
  ...args: CallArgs<C>
): Promise<CommandResult<C>> {
  if (!installed) return Promise.reject("The bridge is not installed yet.");
  return invokeCommand(installed, cmd, ...args);
}

/**
 * Subscribes to a host event of the contract, its payload typed by it; returns at once the
 * function that ends the subscription. Nothing is heard before the bridge is installed.
 */
export function listenHost<E extends HostEvent>(
  event: E,
  handler: (payload: HostEvents[E]) => void,
): () => void {
  let ended = false;
  let unlisten: (() => void) | null = null;
  installed
    ?.listen(event, (payload) => ended || handler(payload))
    .then(
      (end) => (ended ? end() : (unlisten = end)),
      (error: unknown) => console.error(`Subscribing to the host event ${event} failed:`, error),
    );
  return () => {
    ended = true;
    unlisten?.();
  };
}
