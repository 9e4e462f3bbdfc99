import { useSession, type SessionState } from "./store";

/** Who the interface is speaking for: a new token or a new account is someone else's session. */
function accountOf(state: SessionState): string | null {
  return state.token === null ? null : `${state.user?.id ?? ""}\u0000${state.token}`;
}

/**
 * Calls `forget` whenever the signed-in account changes: at sign-out, at a sign-in over another
 * session and when the account behind the session changes. Whatever one account could see is
 * then dropped before the next account's first frame, since a session change is one `set` and
 * store subscribers run before React renders it. Returns the function that stops listening.
 */
export function onAccountChange(forget: () => void, session = useSession): () => void {
  return session.subscribe((state, previous) => {
    const before = accountOf(previous);
    if (before !== null && before !== accountOf(state)) forget();
  });
}
