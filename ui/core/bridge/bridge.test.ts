import { describe, expect, it, vi } from "vitest";
import { createApi } from "./api";
import { createBrowserTransport } from "./browser_transport";
import { installApi, listenHost } from "./index";
import { createNativeTransport, requestText } from "./native_transport";
import type { Transport } from "./types";

/**
 * A window with the WebKitGTK host's channel, as its own script world presents it to the page:
 * it answers the hello event and takes requests as events; the test answers the posted texts.
 */
function fakeHostWindow() {
  const posted: Array<{ id: number; cmd: string; args: Record<string, unknown> }> = [];
  const win = new EventTarget() as unknown as Window;
  win.addEventListener("tarnwick-channel-hello", () =>
    win.dispatchEvent(new Event("tarnwick-channel-here")),
  );
  win.addEventListener("tarnwick-request", (event) =>
    posted.push(JSON.parse((event as CustomEvent<string>).detail)),
  );
  return { win, posted, receive: (message: unknown) => win.__tarnwickReceive!(message) };
}

describe("native transport", () => {
  it("matches replies to calls by id and passes rejections through unchanged", async () => {
    const host = fakeHostWindow();
    const api = createApi(createNativeTransport(host.win));
    const version = api.app.getVersion();
    const launch = api.game.launchNanosWorld("C:\\Games", ["+connect", "1.2.3.4:7777"]);
    const first = host.posted[0]!.id;
    expect(host.posted).toEqual([
      { id: first, cmd: "app_get_version", args: {} },
      {
        id: first + 1,
        cmd: "launch_nanos_world",
        args: { folderPath: "C:\\Games", args: ["+connect", "1.2.3.4:7777"] },
      },
    ]);
    host.receive({
      id: first + 1,
      ok: false,
      error: "NanosWorld.exe introuvable dans le dossier configure.",
    });
    host.receive(JSON.stringify({ id: first, ok: true, value: "1.0.51" }));
    await expect(version).resolves.toBe("1.0.51");
    await expect(launch).rejects.toBe("NanosWorld.exe introuvable dans le dossier configure.");
  });

  it("speaks WebView2's channel, whose replies may come as message events", async () => {
    const posted: string[] = [];
    let deliver: ((event: { data: unknown }) => void) | undefined;
    const win = {
      chrome: {
        webview: {
          postMessage: (text: string) => posted.push(text),
          addEventListener: (_type: string, listener: typeof deliver) => (deliver = listener),
        },
      },
    } as unknown as Window;
    const api = createApi(createNativeTransport(win));
    const picked = api.dialog.selectFolder();
    const request = JSON.parse(posted[0]!);
    expect(request).toEqual({ id: request.id, cmd: "dialog_select_folder", args: {} });
    deliver!({ data: { id: request.id, ok: true, value: null } });
    await expect(picked).resolves.toBeNull();
  });

  it("tells an absent key from a stored null", async () => {
    const host = fakeHostWindow();
    const api = createApi(createNativeTransport(host.win));
    const absent = api.store.get("gamePath");
    const stored = api.store.get("rulesRead");
    const [first, second] = host.posted.map((request) => request.id);
    host.receive({ id: first, ok: true, value: { found: false } });
    host.receive({ id: second, ok: true, value: { found: true, value: null } });
    await expect(absent).resolves.toBeUndefined();
    await expect(stored).resolves.toBeNull();
  });

  it("ignores garbage from the host and rejects calls when no channel exists", async () => {
    const host = fakeHostWindow();
    const api = createApi(createNativeTransport(host.win));
    const version = api.app.getVersion();
    const id = host.posted[0]!.id;
    for (const junk of ["{not json", 42, null, { id: id + 1, ok: true }, { event: 5 }])
      host.receive(junk);
    host.receive({ id, ok: true, value: "1.0.51" });
    await expect(version).resolves.toBe("1.0.51");
    await expect(createApi(createNativeTransport({} as Window)).app.getVersion()).rejects.toMatch(
      /host/,
    );
  });
});

describe("replies across page loads", () => {
  it("settles no call of a new document with a reply meant for the one before the reload", async () => {
    // Both web views carry host messages queued during a reload into the next document.
    const before = fakeHostWindow();
    const picking = createApi(createNativeTransport(before.win)).dialog.selectFolder();
    void picking;
    const oldRequest = before.posted[0]!;

    const after = fakeHostWindow();
    const api = createApi(createNativeTransport(after.win));
    const version = api.app.getVersion();
    const folder = api.dialog.selectFolder();
    const settled = vi.fn();
    void version.then(settled, settled);
    void folder.then(settled, settled);
    for (const request of after.posted) expect(request.id).not.toBe(oldRequest.id);

    after.receive({ id: oldRequest.id, ok: true, value: "/home/aline/Ancien dossier" });
    await new Promise((turn) => setTimeout(turn, 0));
    expect(settled).not.toHaveBeenCalled();

    after.receive({ id: after.posted[1]!.id, ok: true, value: null });
    after.receive({ id: after.posted[0]!.id, ok: true, value: "1.0.51" });
    await expect(folder).resolves.toBeNull();
    await expect(version).resolves.toBe("1.0.51");
  });

  it("numbers each document's calls in a block of its own, as safe integers the host reads", () => {
    const firsts = new Set<number>();
    for (let load = 0; load < 50; load += 1) {
      const host = fakeHostWindow();
      const api = createApi(createNativeTransport(host.win));
      void api.app.getVersion();
      void api.app.getVersion();
      const [first, second] = host.posted.map((request) => request.id);
      expect(Number.isSafeInteger(first! + 2 ** 20)).toBe(true);
      expect(first).toBeGreaterThan(0);
      expect(second).toBe(first! + 1);
      firsts.add(first!);
    }
    expect(firsts.size).toBe(50);
  });
});

describe("host events before the first subscriber", () => {
  const link = (url: string) => ({ event: "deep-link-urls", payload: [url] });

  it("keeps them per event name and hands them over in arrival order once the name has a subscriber", async () => {
    const host = fakeHostWindow();
    const transport = createNativeTransport(host.win);
    host.receive(link("tarnwick://boutique/success?session_id=early"));
    host.receive({
      event: "updater-download",
      payload: { id: 1, event: "Started", contentLength: null },
    });
    host.receive({ event: "deep-link://new-url", payload: ["tarnwick://second"] });

    const links: string[] = [];
    const end = createApi(transport).onDeepLink((url) => links.push(url));
    host.receive(link("tarnwick://during-hand-over"));
    expect(links).toEqual([]);
    await vi.waitFor(() =>
      expect(links).toEqual([
        "tarnwick://boutique/success?session_id=early",
        "tarnwick://second",
        "tarnwick://during-hand-over",
      ]),
    );
    host.receive(link("tarnwick://live"));
    expect(links.at(-1)).toBe("tarnwick://live");
    end();

    // Held for its own name still, and not for a later subscriber of a name already heard.
    const downloads: unknown[] = [];
    await transport.listen("updater-download", (payload) => downloads.push(payload));
    await vi.waitFor(() =>
      expect(downloads).toEqual([{ id: 1, event: "Started", contentLength: null }]),
    );
    host.receive(link("tarnwick://nobody-listens"));
    const late: string[] = [];
    createApi(transport).onDeepLink((url) => late.push(url));
    await new Promise((turn) => setTimeout(turn, 0));
    expect(late).toEqual([]);
  });

  it("keeps them for the next subscriber when the first one ends before the hand-over", async () => {
    const host = fakeHostWindow();
    const api = createApi(createNativeTransport(host.win));
    host.receive(link("tarnwick://kept"));
    const first = vi.fn();
    api.onDeepLink(first)();
    await new Promise((turn) => setTimeout(turn, 0));
    const second: string[] = [];
    api.onDeepLink((url) => second.push(url));
    await vi.waitFor(() => expect(second).toEqual(["tarnwick://kept"]));
    expect(first).not.toHaveBeenCalled();
  });

  it("keeps a bounded number for a name nobody subscribes to", async () => {
    const host = fakeHostWindow();
    const transport = createNativeTransport(host.win);
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    for (let i = 0; i < 100; i += 1)
      host.receive({ event: "deep-link-urls", payload: [`tarnwick://${i}`] });
    expect(warn).toHaveBeenCalled();
    warn.mockRestore();
    const got: string[][] = [];
    await transport.listen("deep-link-urls", (payload) => got.push(payload));
    await vi.waitFor(() => expect(got.length).toBe(64));
    expect(got[0]).toEqual(["tarnwick://0"]);
  });

  it("hands a subscriber only the events the contract declares, in their declared shape", async () => {
    const host = fakeHostWindow();
    const transport = createNativeTransport(host.win);
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const got: unknown[] = [];
    await transport.listen("updater-download", (payload) => got.push(payload));
    const cases: Array<{ message: unknown; dropped: RegExp | null }> = [
      {
        message: { event: "updater-downlaod", payload: {} },
        dropped: /not an event of the contract/,
      },
      {
        message: { event: "updater-download", payload: { id: 7, event: "Progress" } },
        dropped: /expected an object \(DownloadStarted\) or an object \(DownloadProgress\)/,
      },
      {
        message: { event: "updater-download", payload: { id: 7, event: "Paused" } },
        dropped: /or an object \(DownloadFinished\), found an object/,
      },
      {
        message: { event: "deep-link-urls", payload: ["tarnwick://a", 7] },
        dropped: /expected an array of strings, found an array holding other values/,
      },
      {
        message: { event: "updater-download", payload: { id: 7, event: "Finished" } },
        dropped: null,
      },
    ];
    for (const { message, dropped } of cases) {
      warn.mockClear();
      host.receive(message);
      if (dropped) expect(warn.mock.calls.join(" "), JSON.stringify(message)).toMatch(dropped);
      else expect(warn).not.toHaveBeenCalled();
    }
    warn.mockRestore();
    expect(got).toEqual([{ id: 7, event: "Finished" }]);
  });
});

describe("request text", () => {
  it("replaces every lone surrogate by U+FFFD, in values and keys, and keeps whole pairs", () => {
    const cases: Array<[unknown, unknown]> = [
      ["Je suis motivé \ud83d", "Je suis motivé \ufffd"],
      ["\ude00 fin", "\ufffd fin"],
      ["\ud83d\ude00 entier", "\ud83d\ude00 entier"],
      ["\ude00\ud83d", "\ufffd\ufffd"],
      [
        { ["q\ud83d"]: ["a\udbff", 1, null, { deep: "\udc00" }] },
        { ["q\ufffd"]: ["a\ufffd", 1, null, { deep: "\ufffd" }] },
      ],
    ];
    for (const [value, expected] of cases) {
      const text = requestText(3, "store_set", { key: "recruitmentDraft:a1", value });
      expect(text.startsWith('{"id":3,')).toBe(true);
      expect(text).not.toMatch(/\\ud[89a-f]/i);
      expect(JSON.parse(text).args.value).toEqual(expected);
    }
  });
});

describe("onDeepLink", () => {
  it("delivers every text of both events in order, to every subscriber", () => {
    const host = fakeHostWindow();
    const api = createApi(createNativeTransport(host.win));
    const first: string[] = [];
    const second: string[] = [];
    api.onDeepLink((url) => first.push(url));
    api.onDeepLink((url) => second.push(url));
    host.receive({
      event: "deep-link://new-url",
      payload: ["tarnwick://boutique/success?session_id=1"],
    });
    host.receive({ event: "deep-link-urls", payload: ["tarnwick://a", "tarnwick://b"] });
    expect(first).toEqual([
      "tarnwick://boutique/success?session_id=1",
      "tarnwick://a",
      "tarnwick://b",
    ]);
    expect(second).toEqual(first);
  });

  it("never calls the handler after the end function returned, even mid-subscription", async () => {
    let emit: ((payload: unknown) => void) | undefined;
    const settle: Array<() => void> = [];
    const unlisten = vi.fn();
    // Subscriptions that are still being set up when the caller ends them.
    const slow: Transport = {
      invoke: () => Promise.reject("unused"),
      listen: (_event, handler) => {
        emit = handler as (payload: unknown) => void;
        return new Promise((resolve) => settle.push(() => resolve(unlisten)));
      },
    };
    const handler = vi.fn();
    const end = createApi(slow).onDeepLink(handler);
    end();
    settle.forEach((resolve) => resolve());
    await Promise.resolve();
    emit!(["tarnwick://late"]);
    expect(handler).not.toHaveBeenCalled();
    expect(unlisten).toHaveBeenCalledTimes(2);
  });

  it("keeps the other event when one subscription fails", async () => {
    const handlers = new Map<string, (payload: unknown) => void>();
    const transport: Transport = {
      invoke: () => Promise.reject("unused"),
      listen: (event, handler) => {
        if (event === "deep-link://new-url") return Promise.reject("refused");
        handlers.set(event, handler as (payload: unknown) => void);
        return Promise.resolve(() => handlers.delete(event));
      },
    };
    const got: string[] = [];
    const end = createApi(transport).onDeepLink((url) => got.push(url));
    await Promise.resolve();
    handlers.get("deep-link-urls")!(["tarnwick://x"]);
    end();
    await Promise.resolve();
    expect(got).toEqual(["tarnwick://x"]);
    expect(handlers.size).toBe(0);
  });
});

describe("listenHost", () => {
  it("hands a feature the events of one name until it ends the subscription", async () => {
    const standIn = createBrowserTransport();
    installApi(standIn);
    const heard: string[][] = [];
    const end = listenHost("deep-link-urls", (urls) => heard.push(urls));
    await Promise.resolve();
    standIn.controls.emit("deep-link-urls", ["tarnwick://a"]);
    standIn.controls.emit("deep-link://new-url", ["tarnwick://other-name"]);
    end();
    standIn.controls.emit("deep-link-urls", ["tarnwick://after-the-end"]);
    expect(heard).toEqual([["tarnwick://a"]]);
  });
});

describe("browser stand-in", () => {
  it("keeps settings in local storage across page loads and records opened addresses", async () => {
    const api = createApi(createBrowserTransport());
    await api.store.set("authToken", "abc");
    await api.store.set("rulesRead", null);
    await api.shell.openExternal("https://example.test/a");
    const reloaded = createBrowserTransport();
    const again = createApi(reloaded);
    expect(await again.store.get("authToken")).toBe("abc");
    expect(await again.store.get("rulesRead")).toBeNull();
    expect(await again.store.get("gamePath")).toBeUndefined();
    await again.store.delete("authToken");
    expect(reloaded.controls.settings()).toEqual({ rulesRead: null });
    expect(reloaded.controls.openedUrls()).toEqual(["https://example.test/a"]);
  });

  it("records a new-window link instead of following it, once however many stand-ins were made", () => {
    createBrowserTransport();
    const latest = createBrowserTransport();
    const link = document.createElement("a");
    link.href = "https://tarnwick.test/cgu";
    link.target = "_blank";
    link.textContent = "CGU";
    document.body.append(link);
    const event = new MouseEvent("click", { bubbles: true, cancelable: true });
    link.dispatchEvent(event);
    link.remove();
    expect(event.defaultPrevented).toBe(true);
    expect(latest.controls.openedUrls()).toEqual(["https://tarnwick.test/cgu"]);
  });

  it("answers the game commands from its fake folder and refuses unknown commands", async () => {
    const standIn = createBrowserTransport();
    const api = createApi(standIn);
    const folder = await api.game.findNanosWorld();
    expect(folder).toMatch(/NanosWorld/);
    expect(await api.game.checkNanosWorld(folder!)).toBe(true);
    expect(await api.game.checkNanosWorld("D:\\elsewhere")).toBe(false);
    await expect(api.game.launchNanosWorld(folder!, [1 as unknown as string])).rejects.toMatch(
      /args/,
    );
    expect(await api.game.isNanosWorldRunning()).toBe(false);
    await api.game.launchNanosWorld(folder!, ["+connect", "h:1"]);
    expect(await api.game.isNanosWorldRunning()).toBe(true);
    standIn.controls.setGameFolder(null);
    expect(await api.game.findNanosWorld()).toBeNull();
    await expect(standIn.invoke("format_disk")).rejects.toMatch(/not allowed/);
  });
});
