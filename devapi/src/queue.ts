// The connection queue of each game server: who waits where, admissions with launch tokens, and the
// "queue" events every open queue stream receives when its player's place changes.
import type { QueueRecord } from "../../ui/core/api/records.ts";
import { newToken } from "./secrets.ts";
import type { State } from "./state.ts";
import type { Account } from "./state/accounts.ts";
import type { ServerQueue } from "./state/play.ts";
import { queueTopic } from "./state/topics.ts";

/** How long an admission waits for the game to connect before the place is given up. */
export const ADMISSION_LIFETIME_MS = 120000;

function queueOf(state: State, serverId: string): ServerQueue {
  let queue = state.queues.get(serverId);
  if (!queue) state.queues.set(serverId, (queue = { waiting: [], admitted: new Map() }));
  return queue;
}

/** Drops admissions whose time ran out; true when anything changed. */
function expireAdmissions(state: State, serverId: string): boolean {
  const queue = queueOf(state, serverId);
  let changed = false;
  for (const [userId, admission] of queue.admitted) {
    if (admission.readyExpiresAt <= state.now()) {
      queue.admitted.delete(userId);
      changed = true;
    }
  }
  return changed;
}

export function queueRecord(state: State, serverId: string, userId: string): QueueRecord {
  const queue = queueOf(state, serverId);
  const account = state.accounts.get(userId);
  const fastPass = account ? state.activeFastPass(account) : null;
  const admission = queue.admitted.get(userId);
  if (admission) {
    return {
      inQueue: true,
      status: "READY",
      serverId,
      position: null,
      waitingCount: queue.waiting.length,
      priority: Boolean(fastPass),
      launchToken: admission.launchToken,
      readyExpiresAt: new Date(admission.readyExpiresAt).toISOString(),
      fastPass,
    };
  }
  const index = queue.waiting.findIndex((entry) => entry.userId === userId);
  if (index < 0) {
    return {
      inQueue: false,
      status: "IDLE",
      serverId,
      position: null,
      waitingCount: queue.waiting.length,
      priority: false,
      launchToken: null,
      readyExpiresAt: null,
      fastPass,
    };
  }
  return {
    inQueue: true,
    status: "WAITING",
    serverId,
    position: index + 1,
    waitingCount: queue.waiting.length,
    priority: queue.waiting[index]?.priority ?? false,
    launchToken: null,
    readyExpiresAt: null,
    fastPass,
  };
}

/** Sends every open stream of the server its player's current record. */
export function publishQueue(state: State, serverId: string): void {
  state.hub.publishEach(queueTopic(serverId), (stream) => [
    "queue",
    queueRecord(state, serverId, stream.userId),
  ]);
}

/**
 * Puts the player in the queue, after the players already waiting; Fast Pass holders go after the other
 * priority players only. Joining again while waiting keeps the place; an admission already handed out is
 * given up, because the launcher asks to join only when it starts a new game.
 */
export function joinQueue(state: State, serverId: string, account: Account): QueueRecord {
  const queue = queueOf(state, serverId);
  expireAdmissions(state, serverId);
  if (!queue.waiting.some((entry) => entry.userId === account.id)) {
    queue.admitted.delete(account.id);
    const priority = Boolean(state.activeFastPass(account));
    const entry = { userId: account.id, priority, joinedAt: state.now() };
    if (priority) {
      const firstOrdinary = queue.waiting.findIndex((e) => !e.priority);
      queue.waiting.splice(firstOrdinary < 0 ? queue.waiting.length : firstOrdinary, 0, entry);
    } else {
      queue.waiting.push(entry);
    }
    publishQueue(state, serverId);
  }
  return queueRecord(state, serverId, account.id);
}

export function leaveQueue(state: State, serverId: string, userId: string): void {
  const queue = queueOf(state, serverId);
  const before = queue.waiting.length + queue.admitted.size;
  queue.waiting = queue.waiting.filter((entry) => entry.userId !== userId);
  queue.admitted.delete(userId);
  if (queue.waiting.length + queue.admitted.size !== before) publishQueue(state, serverId);
}

function admitUser(state: State, serverId: string, userId: string): void {
  queueOf(state, serverId).admitted.set(userId, {
    launchToken: newToken(),
    readyExpiresAt: state.now() + ADMISSION_LIFETIME_MS,
  });
}

/** Lets the first `steps` waiting players in: the community's other players take a slot, ours get a launch token. */
export function advanceQueue(state: State, serverId: string, steps = 1): void {
  const queue = queueOf(state, serverId);
  const server = state.servers.get(serverId);
  for (let i = 0; i < steps && queue.waiting.length > 0; i += 1) {
    const head = queue.waiting.shift();
    if (head?.userId) admitUser(state, serverId, head.userId);
    else if (server) server.players = Math.min(server.maxPlayers, server.players + 1);
  }
  publishQueue(state, serverId);
}

/** Admits one player at once, wherever they wait; false when they are not in this queue. */
export function admitNow(state: State, serverId: string, userId: string): boolean {
  const queue = queueOf(state, serverId);
  const index = queue.waiting.findIndex((entry) => entry.userId === userId);
  if (index < 0) return false;
  queue.waiting.splice(index, 1);
  admitUser(state, serverId, userId);
  publishQueue(state, serverId);
  return true;
}

/** One tick of the automatic queue: moves on only where one of our players waits, and ends stale admissions. */
export function tickQueues(state: State): void {
  for (const [serverId, queue] of state.queues) {
    const expired = expireAdmissions(state, serverId);
    if (queue.waiting.some((entry) => entry.userId !== null)) advanceQueue(state, serverId, 1);
    else if (expired) publishQueue(state, serverId);
  }
}
