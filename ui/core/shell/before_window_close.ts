// Work that must reach the host before the window goes, such as an answer typed a moment ago and
// not yet saved. The title bar's close waits for it, a bounded while: a host that never answers
// the last write must not keep the window open.

const BEFORE_CLOSE_LIMIT_MS = 1500;

const tasks = new Set<() => Promise<void>>();

/** Runs `task` before the window closes; the returned function takes it off again. */
export function onBeforeWindowClose(task: () => Promise<void>): () => void {
  tasks.add(task);
  return () => {
    tasks.delete(task);
  };
}

/** Every task's work, settled or not after the limit; a failed task does not stop the others. */
export async function runBeforeWindowClose(): Promise<void> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<void>(
    (resolve) => (timer = setTimeout(resolve, BEFORE_CLOSE_LIMIT_MS)),
  );
  await Promise.race([Promise.allSettled([...tasks].map((task) => task())), limit]);
  clearTimeout(timer);
}
