export {
  IDLE_MS,
  PageTransition,
  SETTLE_MS,
  SWAP_MS,
  type PageTransitionProps,
  type TransitionPhase,
} from "./PageTransition";
export { RouteTransition } from "./RouteTransition";
