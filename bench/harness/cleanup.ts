// A run that fails or is interrupted still ends everything it started: the programs under test
// (each the leader of its own session), the stand-in API, the films. Each registers a synchronous
// kill while it runs; an error that escapes, an unhandled rejection or a signal runs them all.
const kills = new Set<() => void>();

/** Registers `kill` until the returned function is called (when the thing has ended normally). */
export function whileRunning(kill: () => void): () => void {
  kills.add(kill);
  return () => void kills.delete(kill);
}

export function killEverything() {
  for (const kill of kills) {
    try {
      kill();
    } catch {
      // Already gone.
    }
  }
  kills.clear();
}

/** Ends what the run started before the process goes, however it goes. */
export function installCleanup(log: (text: string) => void) {
  for (const signal of ["SIGINT", "SIGTERM", "SIGHUP"] as const) {
    process.once(signal, () => {
      log(`${signal}: ending every program the run started`);
      killEverything();
      process.exit(128 + ({ SIGINT: 2, SIGTERM: 15, SIGHUP: 1 } as const)[signal]);
    });
  }
  process.on("unhandledRejection", (error) => {
    log(`unhandled rejection, ending every program the run started: ${String(error)}`);
    killEverything();
    process.exit(1);
  });
  process.on("exit", killEverything);
}
