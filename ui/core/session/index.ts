export {
  useSession,
  resetSession,
  beforeSignOut,
  SIGN_OUT_TASKS_MS,
  initialSessionState,
  type SessionState,
  type SessionStore,
} from "./store";
export { onAccountChange } from "./account_change";
