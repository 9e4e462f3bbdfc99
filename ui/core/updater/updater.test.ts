import { afterEach, describe, expect, it, vi } from "vitest";
import type { Transport } from "../bridge/types";
import { initI18n, t } from "../i18n";
import { createUpdateCycle } from "./cycle";
import { updaterErrorText } from "./error_text";
import { DOWNLOAD_EVENT, type FoundUpdate } from "./host";
import { announceRollback } from "./rollback_notice";
import { startUpdateSchedule } from "./schedule";
import { foundUpdate } from "../testing/fixtures";

const FOUND = foundUpdate();

/**
 * A host that answers the update commands as the real one does: events on "updater-download"
 * during `updater_download`, each step held until the test lets it go where the test needs to.
 */
function fakeHost() {
  const listeners = new Set<(payload: unknown) => void>();
  const calls: Array<{ cmd: string; args?: Record<string, unknown> }> = [];
  const answers: Record<string, (args?: Record<string, unknown>) => unknown> = {
    updater_check: () => null,
    updater_download: () => null,
    updater_install: () => null,
    process_restart: () => null,
  };
  const emit = (payload: unknown) => listeners.forEach((l) => l(payload));
  const transport: Transport = {
    async invoke<T>(cmd: string, args?: Record<string, unknown>) {
      calls.push({ cmd, args });
      return (await answers[cmd]!(args)) as T;
    },
    async listen(event, handler) {
      const listener = handler as (payload: unknown) => void;
      if (event === DOWNLOAD_EVENT) listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
  /** The host finds `update` and streams `chunks` after announcing `contentLength`. */
  const serve = (update: FoundUpdate | null, contentLength: number | null, chunks: number[]) => {
    answers.updater_check = () => update;
    answers.updater_download = (args) => {
      const id = args!.id as number;
      emit({ id, event: "Started", contentLength });
      for (const chunkLength of chunks) emit({ id, event: "Progress", chunkLength });
      emit({ id, event: "Finished" });
      return null;
    };
  };
  return { transport, calls, answers, serve, emit, cmds: () => calls.map((c) => c.cmd) };
}

function observed(host: ReturnType<typeof fakeHost>, now = () => 0) {
  const seen: unknown[] = [];
  const logged: string[] = [];
  const cycle = createUpdateCycle(host.transport, {
    translate: (key) => `[${key}]`,
    now,
    log: (prefix, text) => logged.push(`${prefix} ${text}`),
  });
  const m = cycle.members;
  m.onUpdateAvailable((v) => seen.push(["available", v.version]));
  m.onDownloadProgress((p) => seen.push(p.percent));
  m.onUpdateDownloaded((v) => seen.push(["downloaded", v.version]));
  m.onUpdateError((text) => seen.push(["error", text]));
  return { cycle, m, seen, logged };
}

describe("update cycle", () => {
  it("reports up-to-date without telling any listener", async () => {
    const host = fakeHost();
    const { m, seen } = observed(host);
    expect(await m.check()).toBe("up-to-date");
    expect(seen).toEqual([]);
    expect(await m.check()).toBe("up-to-date"); // nothing held: the next cycle asks again
    expect(host.cmds()).toEqual(["updater_check", "updater_check"]);
  });

  it.each([
    {
      name: "announced length, four chunks",
      length: 1000,
      chunks: [250, 250, 250, 250],
      percents: [25, 50, 75, 100],
    },
    { name: "no length", length: null, chunks: [300, 300, 300], percents: [1, 1, 1] },
    { name: "more than announced", length: 500, chunks: [400, 400], percents: [80, 160] },
  ])("finds, downloads and holds an update ($name)", async ({ length, chunks, percents }) => {
    const host = fakeHost();
    host.serve(FOUND, length, chunks);
    const { m, seen } = observed(host);
    expect(await m.check()).toBe("found");
    expect(seen).toEqual([["available", "1.0.52"], ...percents, ["downloaded", "1.0.52"]]);
    expect(host.calls[1]).toEqual({ cmd: "updater_download", args: { id: 7 } });
  });

  it("is busy while checking and forever after found", async () => {
    const host = fakeHost();
    let answer!: (value: FoundUpdate) => void;
    host.serve(FOUND, 10, [10]);
    host.answers.updater_check = () => new Promise((resolve) => (answer = resolve));
    const { m, cycle } = observed(host);
    const first = m.check();
    expect(cycle.state.checking).toBe(true);
    expect(await m.check()).toBe("busy");
    expect(await m.check()).toBe("busy");
    answer(FOUND);
    expect(await first).toBe("found");
    expect(cycle.state).toMatchObject({ checking: false, downloading: false, held: true });
    for (let i = 0; i < 3; i++) expect(await m.check()).toBe("busy");
    expect(host.cmds()).toEqual(["updater_check", "updater_download"]);
  });

  it("ignores download events of another update", async () => {
    const host = fakeHost();
    host.serve(FOUND, 100, []);
    host.answers.updater_download = () => {
      host.emit({ id: 99, event: "Progress", chunkLength: 50 });
      host.emit({ id: 7, event: "Started", contentLength: 100 });
      host.emit({ id: 7, event: "Progress", chunkLength: 50 });
      host.emit({ event: "Progress" });
      return null;
    };
    const { m, seen } = observed(host);
    await m.check();
    expect(seen).toEqual([["available", "1.0.52"], 50]);
  });

  it.each([
    {
      failing: "updater_check",
      error: "the update feed answered with HTTP status 404",
      shown: "[app:updater.networkError]",
    },
    {
      failing: "updater_check",
      error: "the update feed answer is not valid JSON",
      shown: "the update feed answer is not valid JSON",
    },
    {
      failing: "updater_download",
      error: "the update signature does not match the downloaded file",
      shown: "[app:updater.signatureMismatch]",
    },
    {
      failing: "updater_download",
      error: "the update request to http://x failed: Operation too slow",
      shown: "[app:updater.networkError]",
    },
    { failing: "updater_download", error: undefined, shown: "[app:updater.unknownError]" },
  ])(
    "ends in error when $failing fails with $error, and tries again next time",
    async ({ failing, error, shown }) => {
      const host = fakeHost();
      host.serve(FOUND, 10, [10]);
      host.answers[failing] = () => Promise.reject(error);
      const { m, seen, logged, cycle } = observed(host);
      expect(await m.check()).toBe("error");
      expect(seen.at(-1)).toEqual(["error", shown]);
      expect(logged).toEqual([`Updater check/download failed: ${shown}`]);
      expect(cycle.state).toMatchObject({ checking: false, downloading: false, held: false });
      host.serve(null, null, []);
      expect(await m.check()).toBe("up-to-date");
    },
  );

  it("installs the held update and then restarts; a failed install is offered again by the next cycle", async () => {
    const host = fakeHost();
    const { m, seen, logged } = observed(host);
    await m.install(); // nothing held yet
    expect(host.calls).toEqual([]);

    host.serve(FOUND, 10, [10]);
    await m.check();
    host.answers.updater_install = () =>
      Promise.reject("the running executable could not be replaced: Permission denied");
    await m.install();
    expect(seen.at(-1)).toEqual([
      "error",
      "the running executable could not be replaced: Permission denied",
    ]);
    expect(logged).toEqual([
      "Updater install failed: the running executable could not be replaced: Permission denied",
    ]);

    // The next cycle brings the same update back, ready, without asking the feed or downloading.
    seen.length = 0;
    expect(await m.check()).toBe("found");
    expect(seen).toEqual([["downloaded", "1.0.52"]]);
    expect(await m.check()).toBe("busy");
    expect(host.cmds()).toEqual(["updater_check", "updater_download", "updater_install"]);

    host.answers.updater_install = () => null;
    await m.install();
    expect(host.calls.slice(2)).toEqual([
      { cmd: "updater_install", args: { id: 7 } },
      { cmd: "updater_install", args: { id: 7 } },
      { cmd: "process_restart", args: undefined },
    ]);
    expect(await m.check()).toBe("busy");
  });

  it("says where it stands and how the last check ended, for the diagnostic", async () => {
    const host = fakeHost();
    let clock = 1000;
    const { m } = observed(host, () => clock);
    expect(m.status()).toEqual({ phase: "idle", last: null });
    await m.check();
    expect(m.status()).toEqual({
      phase: "idle",
      last: { outcome: "up-to-date", at: 1000, error: null },
    });

    host.answers.updater_check = () => Promise.reject("feed unreachable");
    clock = 2000;
    await m.check();
    expect(m.status().last).toEqual({ outcome: "error", at: 2000, error: "feed unreachable" });

    let answer!: (value: FoundUpdate) => void;
    host.serve(FOUND, 10, [10]);
    host.answers.updater_check = () => new Promise((resolve) => (answer = resolve));
    const found = m.check();
    expect(m.status().phase).toBe("checking");
    expect(await m.check()).toBe("busy");
    answer(FOUND);
    await found;
    expect(m.status()).toEqual({
      phase: "ready",
      last: { outcome: "found", at: 2000, error: null },
    });
    host.answers.updater_install = () => Promise.reject("Permission denied");
    await m.install();
    expect(m.status().phase).toBe("install-failed");
  });

  it("keeps telling the other listeners when one throws", async () => {
    const host = fakeHost();
    host.serve(FOUND, 10, [10]);
    const { m, seen } = observed(host);
    vi.spyOn(console, "error").mockImplementation(() => {});
    m.onUpdateAvailable(() => {
      throw new Error("broken view");
    });
    expect(await m.check()).toBe("found");
    expect(seen).toContainEqual(["downloaded", "1.0.52"]);
  });
});

describe("error text", () => {
  it.each([
    ["Signature verification failed", "app:updater.signatureMismatch"],
    ["HTTP 500", "app:updater.networkError"],
    ["Network down", "app:updater.networkError"],
    ["Failed to FETCH", "app:updater.networkError"],
    ["bad Request", "app:updater.networkError"],
    [
      "the `url` field was not set on the updater response",
      "the `url` field was not set on the updater response",
    ],
    ["", "app:updater.unknownError"],
    [null, "app:updater.unknownError"],
  ])("%s -> %s", (message, expected) => {
    expect(updaterErrorText(message, (key) => key)).toBe(expected);
  });

  it("reads an error object's message, and the value itself otherwise", () => {
    expect(updaterErrorText(new TypeError("Failed to fetch"), (k) => k)).toBe(
      "app:updater.networkError",
    );
    expect(updaterErrorText(42, (k) => k)).toBe("42");
  });

  it("takes the texts of the current language", async () => {
    await initI18n("en");
    expect(updaterErrorText("HTTP 404", t)).toBe("Could not reach the update server.");
    await initI18n("fr");
    expect(updaterErrorText("bad signature", t)).toBe(
      "La signature de la mise à jour ne correspond pas au fichier publié.",
    );
    expect(updaterErrorText(undefined, t)).toBe(
      "La mise à jour n'a pas pu être vérifiée ou téléchargée.",
    );
  });
});

describe("schedule", () => {
  afterEach(() => {
    vi.useRealTimers();
    Reflect.deleteProperty(document, "visibilityState");
  });

  function scheduled() {
    vi.useFakeTimers({ now: 1_000_000 });
    const host = fakeHost();
    const { cycle, m } = observed(host, () => Date.now());
    startUpdateSchedule(m.check, () => cycle.state.lastStart);
    const at = (ms: number) => vi.advanceTimersByTimeAsync(ms - (Date.now() - 1_000_000));
    return { host, at };
  }

  it("checks after 3 s, then every 30 s", async () => {
    const { host, at } = scheduled();
    await at(2999);
    expect(host.calls).toHaveLength(0);
    await at(3000);
    await at(30000);
    await at(60000);
    expect(host.cmds()).toEqual(["updater_check", "updater_check", "updater_check"]);
  });

  it("wakes on focus, online or visible only when the last start is older than 15 s", async () => {
    const { host, at } = scheduled();
    Object.defineProperty(document, "visibilityState", {
      configurable: true,
      get: () => "visible",
    });
    await at(3000); // last start
    await at(13000);
    window.dispatchEvent(new Event("focus")); // 10 s after: nothing
    await at(18000);
    expect(host.calls).toHaveLength(1);
    await at(19001);
    window.dispatchEvent(new Event("focus")); // 16 s after: a cycle
    await at(30000); // the tick
    expect(host.calls).toHaveLength(3);
    await at(46000);
    window.dispatchEvent(new Event("online"));
    document.dispatchEvent(new Event("visibilitychange")); // right after the online cycle: nothing
    await at(59000);
    expect(host.calls).toHaveLength(4);
    await at(62001);
    document.dispatchEvent(new Event("visibilitychange")); // 62 s: tick at 60 was 2 s ago: nothing
    await at(76001);
    document.dispatchEvent(new Event("visibilitychange")); // 16 s after the tick: a cycle
    await at(76002);
    expect(host.calls).toHaveLength(6);
  });

  it("starts nothing once an update is held", async () => {
    const { host, at } = scheduled();
    host.serve(null, null, []);
    await at(30000);
    host.serve(FOUND, 10, [10]);
    await at(46000);
    window.dispatchEvent(new Event("focus")); // second 46: found
    await at(46001);
    expect(host.cmds()).toEqual([
      "updater_check",
      "updater_check",
      "updater_check",
      "updater_download",
    ]);
    await at(95000);
    window.dispatchEvent(new Event("focus"));
    await at(95001);
    expect(host.calls).toHaveLength(4);
  });
});

describe("the notice of an update undone", () => {
  const cases: Array<[answer: () => unknown, told: string[]]> = [
    [() => "1.0.52", ["1.0.52"]],
    [() => null, []],
    [
      () => {
        throw "the state folder cannot be read";
      },
      [],
    ],
  ];
  it.each(cases)(
    "tells the version the host undid, once, and nothing else",
    async (answer, told) => {
      const host = fakeHost();
      host.answers.updater_take_rollback_notice = answer;
      const shown: string[] = [];
      await announceRollback(host.transport, (version) => shown.push(version));
      expect(shown).toEqual(told);
      expect(host.cmds()).toEqual(["updater_take_rollback_notice"]);
    },
  );

  it("says in both languages which update could not start", async () => {
    for (const language of ["fr", "en"] as const) {
      await initI18n(language);
      expect(t("app:updater.rolledBack", { version: "1.0.52" })).toMatch(
        language === "fr"
          ? /^La mise à jour vers la version 1\.0\.52 n'a pas pu démarrer et a été annulée/
          : /^The update to version 1\.0\.52 could not start and was undone/,
      );
    }
  });
});
