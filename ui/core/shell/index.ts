export * from "./constants";
export { createQueryClient } from "./query_client";
export {
  startEventStream,
  parseBlock,
  splitBlocks,
  type StreamEvent,
  type EventStreamOptions,
} from "./event_stream";
export { startShellSync, type ShellRouter } from "./live_sync";
export { RouteGuard, SignedInCheck, StaffCheck } from "./RouteGuard";
export { buildRoutes, createShellRouter, type FeatureRoutes, type ShellSlots } from "./routes";
export { installInputLockdown, isLockedShortcut } from "./input_lockdown";
export { userSignature } from "./signature";
export { onBeforeWindowClose, runBeforeWindowClose } from "./before_window_close";
