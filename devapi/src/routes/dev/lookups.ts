// How the control surface names the records it acts on.
import { notFound } from "../../http.ts";
import type { State } from "../../state.ts";
import type { Account } from "../../state/accounts.ts";
import type { GameServer } from "../../state/play.ts";

/** An account named by its id or its e-mail address. */
export function accountNamed(state: State, ref: string | undefined): Account {
  const found = ref ? (state.accounts.get(ref) ?? state.accountByEmail(ref)) : undefined;
  if (!found)
    throw notFound(
      `Compte introuvable : ${ref ?? "(aucun)"}`,
      `Account not found: ${ref ?? "(none)"}`,
    );
  return found;
}

/** A server named by its id; without a name, the first one. */
export function serverNamed(state: State, ref: string | undefined): GameServer {
  const found = ref ? state.servers.get(ref) : state.servers.values().next().value;
  if (!found)
    throw notFound(
      `Serveur introuvable : ${ref ?? "(aucun)"}`,
      `Server not found: ${ref ?? "(none)"}`,
    );
  return found;
}
