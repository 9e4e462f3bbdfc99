import assert from "node:assert/strict";
import { spawn, type ChildProcess } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { waitUntil } from "../../harness/ports.ts";
import { signInShown, until } from "../harness/page.ts";
import { hostExecutable, startWorld, type World } from "../harness/world.ts";

// The launcher as a Wayland client: a headless Weston (no screen, no input devices) in place of
// the X server, GTK told to use Wayland only, so the launcher opens there or not at all.

interface Compositor {
  /** WAYLAND_DISPLAY as an absolute path: the suite's HOME has its own XDG_RUNTIME_DIR. */
  socket: string;
  stop(): Promise<void>;
}

async function startWeston(): Promise<Compositor> {
  const runtime = await mkdtemp(path.join(tmpdir(), "tarnwick-weston-"));
  const socket = path.join(runtime, "wayland-tarnwick");
  const env: NodeJS.ProcessEnv = { ...process.env, XDG_RUNTIME_DIR: runtime };
  delete env.DISPLAY;
  const weston: ChildProcess = spawn(
    "weston",
    [
      "--backend=headless-backend.so",
      "--socket=wayland-tarnwick",
      "--idle-time=0",
      "--width=1280",
      "--height=800",
    ],
    { env, stdio: "ignore" },
  );
  let exited = false;
  weston.once("exit", () => (exited = true));
  await waitUntil("the Wayland compositor's socket", async () => {
    if (exited) throw new Error("weston ended at start (is the weston package installed?)");
    return existsSync(socket);
  });
  return {
    socket,
    async stop() {
      if (!exited) {
        const gone = new Promise<void>((resolve) => weston.once("exit", () => resolve()));
        weston.kill("SIGTERM");
        await gone;
      }
      await rm(runtime, { recursive: true, force: true });
    },
  };
}

function secondStart(world: World, args: string[]): Promise<number | null> {
  return new Promise((resolve, reject) => {
    const child = spawn(hostExecutable, args, { env: world.env, stdio: "ignore" });
    child.once("error", reject);
    child.once("exit", (code) => resolve(code));
  });
}

describe("the launcher under a Wayland compositor", { timeout: 300000 }, () => {
  let weston: Compositor;
  let world: World;
  const saved = {
    backend: process.env.GDK_BACKEND,
    wayland: process.env.WAYLAND_DISPLAY,
    display: process.env.DISPLAY,
  };
  before(async () => {
    weston = await startWeston();
    // Wayland only: without it GTK would fall back to the X display the suite runs under.
    process.env.GDK_BACKEND = "wayland";
    process.env.WAYLAND_DISPLAY = weston.socket;
    // And an X display that does not exist, so a window that opens can only be a Wayland one.
    process.env.DISPLAY = ":7099";
    world = await startWorld();
  });
  after(async () => {
    await world?.close();
    await weston?.stop();
    for (const [name, value] of [
      ["GDK_BACKEND", saved.backend],
      ["WAYLAND_DISPLAY", saved.wayland],
      ["DISPLAY", saved.display],
    ] as const)
      if (value === undefined) delete process.env[name];
      else process.env[name] = value;
  });

  it("opens its frameless window, survives a press on the drag strip, and takes a link from a second start", async () => {
    const browser = await world.launch({ args: ["--single-instance"] });
    const [pid] = await world.launcherPids();
    assert.ok(pid, "no launcher process");

    // GTK draws its own title bar on Wayland unless the window is undecorated: the page then
    // gets less than the window's 1280 x 720.
    const page = (await browser.execute(() => [window.innerWidth, window.innerHeight])) as number[];
    assert.deepEqual(page, [1280, 720], "the page does not fill the window: it has decorations");
    // A press on the drag strip asks the host to move the window: Wayland lets only the
    // compositor move it, from a real press of a seat. This Weston has no seat, so the window
    // stays where it is; what must hold is that the request neither fails the page nor the host.
    await until(browser, "the sign-in screen", signInShown);
    await (await browser.$("[data-testid=drag-strip]")).click();
    await until(browser, "the sign-in screen after a press on the drag strip", signInShown);

    assert.equal(
      await secondStart(world, ["tarnwick://boutique/success?session_id=cs_wayland"]),
      0,
      "the second start did not hand its link over",
    );
    assert.deepEqual(await world.launcherPids(), [pid], "the same launcher, and no other");
    await until(browser, "the launcher still answering after the hand-over", signInShown);
  });
});
