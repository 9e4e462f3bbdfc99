// The projects, their game servers and each server's queue.
import type { ProjectRecord } from "../../../ui/core/api/records.ts";
import { loadFixture, type ServerSeed } from "../fixtures.ts";

/** A server as its seed describes it; the seed's waiting players become queue entries. */
export type GameServer = Omit<ServerSeed, "waitingOthers">;

/** One place in a server's queue; `userId` null for the community's other players. */
export interface QueueEntry {
  userId: string | null;
  priority: boolean;
  joinedAt: number;
}

export interface Admission {
  launchToken: string;
  readyExpiresAt: number;
}

export interface ServerQueue {
  waiting: QueueEntry[];
  admitted: Map<string, Admission>;
}

export interface PlayWorld {
  projects: ProjectRecord[];
  servers: Map<string, GameServer>;
  queues: Map<string, ServerQueue>;
}

export function seedPlay(now: number): PlayWorld {
  const world = loadFixture<{ projects: ProjectRecord[]; servers: ServerSeed[] }>(
    "projects.json",
    now,
  );
  const servers = new Map<string, GameServer>();
  const queues = new Map<string, ServerQueue>();
  for (const { waitingOthers, ...server } of world.servers) {
    servers.set(server.id, server);
    queues.set(server.id, {
      waiting: Array.from({ length: waitingOthers }, (_, i) => ({
        userId: null,
        priority: false,
        joinedAt: now - (waitingOthers - i) * 1000,
      })),
      admitted: new Map(),
    });
  }
  return { projects: world.projects, servers, queues };
}
