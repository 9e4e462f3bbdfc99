// The names of the event streams a client follows: its own, one ticket's, one server's queue.
export function userTopic(userId: string): string {
  return `user:${userId}`;
}

export function ticketTopic(ticketId: string): string {
  return `ticket:${ticketId}`;
}

export function queueTopic(serverId: string): string {
  return `queue:${serverId}`;
}
