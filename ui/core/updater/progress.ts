/**
 * Download progress as the frame shows it: a whole percentage of the announced total, passed on
 * uncapped when the host sends more than it announced; 1 once anything arrived when no total is known.
 */
export function downloadPercent(received: number, total: number): number {
  if (total > 0) return Math.round((received / total) * 100);
  return received > 0 ? 1 : 0;
}
