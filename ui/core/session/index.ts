export {
  useSession,
  resetSession,
  initialSessionState,
  type SessionState,
  type SessionStore,
} from "./store";
