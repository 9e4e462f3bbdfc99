import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { UpdaterMembers } from "../bridge";
import type { Transport } from "../bridge/types";
import { createUpdateCycle, startUpdateSchedule } from "../updater";
import { initI18n } from "../i18n";
import { foundUpdate } from "../testing/fixtures";
import { onBeforeWindowClose } from "../shell/before_window_close";
import { useToastStore } from "../toasts";
import { useMotionStore } from "../motion";
import { AppFrame, INTRO_CUTOFF_MS } from "./AppFrame";
import { INTRO_FADE_MS, IntroVideo } from "./IntroVideo";
import { introLayer } from "./intro_clip";
import { closeEntryIntro, openEntryIntro } from "../testing/entry_page";
import { initialUpdateOverlay, useUpdateOverlay } from "./update_overlay";

type Listeners = {
  available: Array<(info: { version: string }) => void>;
  progress: Array<(info: { percent: number }) => void>;
  downloaded: Array<(info: { version: string }) => void>;
  error: Array<(message: string) => void>;
};

function fakeUpdater() {
  const listeners: Listeners = { available: [], progress: [], downloaded: [], error: [] };
  const members: UpdaterMembers = {
    check: vi.fn(async () => "up-to-date" as const),
    install: vi.fn(async () => {}),
    onUpdateAvailable: (listener) => void listeners.available.push(listener),
    onDownloadProgress: (listener) => void listeners.progress.push(listener),
    onUpdateDownloaded: (listener) => void listeners.downloaded.push(listener),
    onUpdateError: (listener) => void listeners.error.push(listener),
    status: () => ({ phase: "idle", last: null }),
  };
  const emit = {
    available: (version?: string) =>
      act(() => listeners.available.forEach((l) => l({ version } as { version: string }))),
    progress: (percent: number) => act(() => listeners.progress.forEach((l) => l({ percent }))),
    downloaded: () => act(() => listeners.downloaded.forEach((l) => l({ version: "1.0.52" }))),
    error: (message: string) => act(() => listeners.error.forEach((l) => l(message))),
  };
  return { members, listeners, emit };
}

beforeAll(async () => {
  await initI18n("fr");
});

let play: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  // jsdom has no media playback: a clip that starts and never reports back.
  play = vi
    .spyOn(HTMLMediaElement.prototype, "play")
    .mockImplementation(() => new Promise<void>(() => {}));
  useUpdateOverlay.setState({ ...initialUpdateOverlay });
  useToastStore.setState({ toasts: [] });
});
afterEach(() => {
  vi.useRealTimers();
  play.mockRestore();
});

const intro = () => screen.queryByTestId("intro");
const video = () => intro()!.querySelector("video")!;
// Removal waits a microtask, so a development double mount can adopt the layer again.
const removal = () => act(async () => {});

/** The entry page's own intro markup, as a start finds it, with its clip started by its script. */
const startPage = () => openEntryIntro();
afterEach(() => closeEntryIntro());

describe("intro video", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.unstubAllGlobals();
    act(() => useMotionStore.setState({ preference: "system" }));
  });

  it("is left out when the system asks for less motion, and goes when the player's stored choice does", () => {
    vi.stubGlobal("matchMedia", (query: string) => ({
      matches: query === "(prefers-reduced-motion: reduce)",
      addEventListener: () => {},
      removeEventListener: () => {},
    }));
    startPage();
    const first = render(<AppFrame />);
    expect(intro()).toBeNull();
    first.unmount();
    vi.unstubAllGlobals();

    startPage();
    render(<AppFrame />);
    expect(intro()).toBeInTheDocument();
    // The stored "réduites" arrives from the settings store after the first paint.
    act(() => useMotionStore.setState({ preference: "reduced" }));
    expect(intro()).toBeNull();
  });

  it("goes 12000 ms after the frame was first shown, whatever the clip does", async () => {
    startPage();
    render(<AppFrame />);
    act(() => {
      vi.advanceTimersByTime(INTRO_CUTOFF_MS - 1);
    });
    expect(intro()).toBeInTheDocument();
    expect(intro()).not.toHaveAttribute("data-fading");
    act(() => {
      vi.advanceTimersByTime(1);
    });
    await removal();
    expect(intro()).toBeNull();
  });

  it.each([
    { how: "the clip ends", trigger: () => fireEvent.ended(video()) },
    { how: "the clip fails", trigger: () => fireEvent.error(video()) },
    {
      how: "at most 0.65 s remain",
      trigger: () => {
        Object.defineProperty(video(), "duration", { configurable: true, value: 4.6 });
        Object.defineProperty(video(), "currentTime", { configurable: true, value: 3.95 });
        fireEvent.timeUpdate(video());
      },
    },
  ])("fades out when $how and goes 700 ms later", async ({ trigger }) => {
    startPage();
    render(<AppFrame />);
    act(() => {
      vi.advanceTimersByTime(1000);
    });
    act(() => trigger());
    expect(intro()).toHaveAttribute("data-fading", "");
    act(() => {
      vi.advanceTimersByTime(699);
    });
    expect(intro()).toBeInTheDocument();
    act(() => {
      vi.advanceTimersByTime(1);
    });
    await removal();
    expect(intro()).toBeNull();
  });

  it("removes the layer when its fade has run, before the frame renders again", () => {
    startPage();
    const connectedAtDone: boolean[] = [];
    render(<IntroVideo onDone={() => connectedAtDone.push(introLayer()?.isConnected ?? false)} />);
    fireEvent.ended(video());
    vi.advanceTimersByTime(INTRO_FADE_MS - 1);
    expect(intro()).toBeInTheDocument();
    vi.advanceTimersByTime(1);
    expect(intro()).toBeNull();
    expect(connectedAtDone).toEqual([false]);
  });

  it("starts the fade-out when the tail begins, between the clip's time reports", () => {
    startPage();
    render(<AppFrame />);
    Object.defineProperty(video(), "duration", { configurable: true, value: 4.65 });
    Object.defineProperty(video(), "currentTime", { configurable: true, value: 3 });
    Object.defineProperty(video(), "paused", { configurable: true, value: false });
    fireEvent.playing(video());
    act(() => {
      vi.advanceTimersByTime(999);
    });
    expect(intro()).not.toHaveAttribute("data-fading");
    act(() => {
      vi.advanceTimersByTime(1);
    });
    expect(intro()).toHaveAttribute("data-fading", "");
  });

  it("holds the tail back while the clip stalls", () => {
    startPage();
    render(<AppFrame />);
    Object.defineProperty(video(), "duration", { configurable: true, value: 4.6 });
    Object.defineProperty(video(), "currentTime", { configurable: true, value: 3 });
    Object.defineProperty(video(), "paused", { configurable: true, value: false });
    fireEvent.playing(video());
    fireEvent.waiting(video());
    act(() => {
      vi.advanceTimersByTime(2000);
    });
    expect(intro()).not.toHaveAttribute("data-fading");
  });

  it("fades out at once when the clip refuses to play", async () => {
    play.mockImplementation(() =>
      Promise.reject(new DOMException("no decoder", "NotSupportedError")),
    );
    startPage();
    render(<AppFrame />);
    await act(async () => {});
    expect(intro()).toHaveAttribute("data-fading", "");
    act(() => {
      vi.advanceTimersByTime(700);
    });
    await removal();
    expect(intro()).toBeNull();
  });

  it("fades out at once when the clip failed before the frame mounted", async () => {
    play.mockImplementation(() =>
      Promise.reject(new DOMException("no decoder", "NotSupportedError")),
    );
    startPage();
    await act(async () => {});
    render(<AppFrame />);
    expect(intro()).toHaveAttribute("data-fading", "");
  });

  it("fades the clip in once playback starts, even without a canplay report", async () => {
    play.mockImplementation(() => Promise.resolve());
    startPage();
    render(<AppFrame />);
    expect(video()).not.toHaveAttribute("data-playing");
    await act(async () => {});
    expect(video()).toHaveAttribute("data-playing");
    expect(intro()).not.toHaveAttribute("data-fading");
  });

  it("adopts the clip the page started instead of starting another", () => {
    startPage();
    const started = video();
    render(<AppFrame />);
    expect(video()).toBe(started);
    expect(video().getAttribute("src")).toMatch(/tarnwick-intro\.mp4$/);
    expect(play).toHaveBeenCalledTimes(1);
  });

  it("lets the clip's pipeline go when the layer is removed", async () => {
    startPage();
    const clip = video();
    const load = vi.spyOn(clip, "load").mockImplementation(() => {});
    render(<AppFrame />);
    act(() => {
      fireEvent.ended(clip);
    });
    act(() => {
      vi.advanceTimersByTime(700);
    });
    await removal();
    expect(clip.isConnected).toBe(false);
    expect(clip).not.toHaveAttribute("src");
    expect(load).toHaveBeenCalled();
  });

  it("keeps playing while more than 0.65 s remain", () => {
    startPage();
    render(<AppFrame />);
    Object.defineProperty(video(), "duration", { configurable: true, value: 4.6 });
    Object.defineProperty(video(), "currentTime", { configurable: true, value: 3.5 });
    fireEvent.timeUpdate(video());
    expect(intro()).not.toHaveAttribute("data-fading");
  });
});

describe("frame", () => {
  it("shows the version, and asks the host to drag, minimise and close", async () => {
    const user = userEvent.setup();
    render(<AppFrame skipIntro />);
    expect(await screen.findByText("v1.0.51")).toBeInTheDocument();

    fireEvent.mouseDown(screen.getByTestId("drag-strip"), { button: 0 });
    await user.click(screen.getByRole("button", { name: "Réduire" }));
    await user.click(screen.getByRole("button", { name: "Fermer" }));
    const commands = window.__tarnwickStandIn!.calls().map((call) => call.cmd);
    expect(commands).toEqual(
      expect.arrayContaining(["window_start_dragging", "window_minimize", "window_close"]),
    );
    expect(commands.indexOf("window_start_dragging")).toBeLessThan(
      commands.indexOf("window_minimize"),
    );
  });
});

describe("closing the window", () => {
  it("waits for the work that must reach the host first, and goes even if it never ends", async () => {
    const user = userEvent.setup();
    let finish!: () => void;
    const off = onBeforeWindowClose(() => new Promise<void>((resolve) => (finish = resolve)));
    render(<AppFrame skipIntro />);
    const closes = () =>
      window.__tarnwickStandIn!.calls().filter((call) => call.cmd === "window_close").length;
    await user.click(await screen.findByRole("button", { name: "Fermer" }));
    expect(closes()).toBe(0);
    finish();
    await vi.waitFor(() => expect(closes()).toBe(1));
    off();

    // A write the host never answers holds the close only a moment.
    const offStuck = onBeforeWindowClose(() => new Promise<void>(() => {}));
    await user.click(screen.getByRole("button", { name: "Fermer" }));
    await vi.waitFor(() => expect(closes()).toBe(2), { timeout: 3000 });
    offStuck();
  });
});

describe("update overlay", () => {
  it("downloads with a 4 % sliver at 0 %, rounds, then offers the restart", async () => {
    const updater = fakeUpdater();
    window.api.updater = updater.members;
    render(
      <AppFrame skipIntro>
        <button>Se connecter</button>
      </AppFrame>,
    );
    await screen.findByText("v1.0.51");
    expect(updater.members.check).toHaveBeenCalledTimes(1);
    expect(screen.queryByTestId("update-overlay")).toBeNull();

    updater.emit.available("1.0.52");
    expect(screen.getByRole("alertdialog", { name: "Mise à jour en cours" })).toBeInTheDocument();
    expect(screen.getByTestId("update-versions")).toHaveTextContent("v1.0.51v1.0.52");
    expect(screen.getByTestId("progress-fill")).toHaveStyle({ width: "4%" });
    expect(screen.getByTestId("update-percent")).toHaveTextContent("0%");
    // The sign-in screen underneath is blocked too.
    expect(
      screen.getByRole("button", { name: "Se connecter", hidden: true }).closest("[inert]"),
    ).not.toBeNull();

    updater.emit.progress(37.6);
    expect(screen.getByTestId("progress-fill")).toHaveStyle({ width: "38%" });
    expect(screen.getByTestId("update-percent")).toHaveTextContent("38%");

    updater.emit.downloaded();
    expect(screen.getByRole("alertdialog", { name: "Mise à jour prête" })).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Redémarrer" }));
    expect(updater.members.install).toHaveBeenCalledTimes(1);
  });

  it("reads the download out in steps of ten, then its end, from one region", async () => {
    const updater = fakeUpdater();
    window.api.updater = updater.members;
    render(<AppFrame skipIntro />);
    await screen.findByText("v1.0.51");
    updater.emit.available("1.0.52");
    const overlay = () => within(screen.getByRole("alertdialog"));
    const region = overlay().getByRole("status");
    expect(region).toHaveTextContent("Téléchargement en cours… 0%");
    updater.emit.progress(37.6);
    expect(region).toHaveTextContent("Téléchargement en cours… 30%");
    updater.emit.progress(39);
    expect(region).toHaveTextContent("Téléchargement en cours… 30%");
    updater.emit.progress(100);
    expect(region).toHaveTextContent("Téléchargement en cours… 100%");
    updater.emit.downloaded();
    // Still the same node: a region replaced at the end would not be announced.
    expect(overlay().getByRole("status")).toBe(region);
    expect(region).toHaveTextContent(
      "Mise à jour prête. Le launcher va redémarrer pour appliquer la mise à jour.",
    );
  });

  it("leaves the version line out when the notification has no version", async () => {
    const updater = fakeUpdater();
    window.api.updater = updater.members;
    render(<AppFrame skipIntro />);
    await screen.findByText("v1.0.51");
    updater.emit.available(undefined);
    expect(screen.getByTestId("update-overlay")).toBeInTheDocument();
    expect(screen.queryByTestId("update-versions")).toBeNull();
  });

  it.each(["downloading", "ready"])(
    "closes on an error while %s and raises the error toast",
    async (phase) => {
      const updater = fakeUpdater();
      window.api.updater = updater.members;
      render(<AppFrame skipIntro />);
      await screen.findByText("v1.0.51");
      updater.emit.available("1.0.52");
      if (phase === "ready") updater.emit.downloaded();
      updater.emit.error("Impossible de contacter le serveur de mises à jour.");
      expect(screen.queryByTestId("update-overlay")).toBeNull();
      expect(useToastStore.getState().toasts).toMatchObject([
        {
          type: "error",
          title: "Mise à jour impossible",
          message: "Impossible de contacter le serveur de mises à jour.",
        },
      ]);
    },
  );

  it("after a failed install the next scheduled cycle brings the restart back, without a new download", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "setInterval", "Date"] });
    const calls: string[] = [];
    let installs = 0;
    const transport: Transport = {
      async invoke<T>(cmd: string) {
        calls.push(cmd);
        if (cmd === "updater_check") return foundUpdate() as T;
        if (cmd === "updater_install" && ++installs === 1)
          throw "the running executable could not be replaced: Permission denied";
        return null as T;
      },
      async listen(_event, handler) {
        queueMicrotask(() => (handler as (payload: unknown) => void)({ id: 7, event: "Finished" }));
        return () => {};
      },
    };
    const cycle = createUpdateCycle(transport, { translate: (key) => key, log: () => {} });
    window.api.updater = cycle.members;
    startUpdateSchedule(cycle.members.check, () => cycle.state.lastStart);
    render(<AppFrame skipIntro />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByRole("alertdialog", { name: "Mise à jour prête" })).toBeInTheDocument();

    fireEvent.click(screen.getByRole("button", { name: "Redémarrer" }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.queryByTestId("update-overlay")).toBeNull();
    expect(useToastStore.getState().toasts).toMatchObject([
      { type: "error", title: "Mise à jour impossible" },
    ]);

    await act(() => vi.advanceTimersByTimeAsync(30000));
    expect(screen.getByRole("alertdialog", { name: "Mise à jour prête" })).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Redémarrer" }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(calls).toEqual([
      "updater_check",
      "updater_download",
      "updater_install",
      "updater_install",
      "process_restart",
    ]);
  });

  it("subscribes once per page even when the frame mounts twice", async () => {
    const updater = fakeUpdater();
    window.api.updater = updater.members;
    const first = render(<AppFrame skipIntro />);
    first.unmount();
    render(<AppFrame skipIntro />);
    await screen.findByText("v1.0.51");
    expect(updater.listeners.error).toHaveLength(1);
    expect(updater.members.check).toHaveBeenCalledTimes(1);
  });
});
