import assert from "node:assert/strict";
import { type ChildProcess, execFile, spawn } from "node:child_process";
import { mkdir, readFile } from "node:fs/promises";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { promisify } from "node:util";
import { waitUntil } from "../../harness/ports.ts";
import { shotsDir } from "../harness/page.ts";
import { hostExecutable, startWorld, type World } from "../harness/world.ts";

const run = promisify(execFile);

// The launcher is started here without WebDriver: a WebDriver session ends with the web process
// it drives, and what this journey kills is that process. What it checks is what a player
// sees: a new web process, and a window that shows a page again rather than a flat colour.

/** The launcher's live web process: its child named WebKitWebProcess. */
async function webProcess(launcher: number): Promise<number | undefined> {
  const { stdout } = await run("ps", ["-o", "pid=,stat=,comm=", "--ppid", String(launcher)]).catch(
    () => ({ stdout: "" }),
  );
  for (const line of stdout.split("\n")) {
    const [pid, stat, comm] = line.trim().split(/\s+/);
    if (comm?.startsWith("WebKitWebProces") && !stat?.startsWith("Z")) return Number(pid);
  }
  return undefined;
}

async function visibleWindows(launcher: number): Promise<string[]> {
  const { stdout } = await run("xdotool", [
    "search",
    "--onlyvisible",
    "--pid",
    String(launcher),
  ]).catch(() => ({ stdout: "" }));
  return stdout.split(/\s+/).filter(Boolean);
}

/** A picture of the X window `id` in `file`, and whether it shows more than one flat colour. */
async function drawn(id: string, file: string): Promise<boolean> {
  try {
    await run("import", ["-window", id, file]);
    const { stdout } = await run("convert", [file, "-format", "%[fx:standard_deviation]", "info:"]);
    return Number(stdout) > 0.02;
  } catch {
    return false;
  }
}

describe("a killed web process in the real launcher", { timeout: 300000 }, () => {
  let world: World;
  let launcher: ChildProcess | undefined;
  before(async () => {
    world = await startWorld();
    await mkdir(shotsDir, { recursive: true });
  });
  after(async () => {
    if (launcher?.exitCode === null) {
      const ended = new Promise((resolve) => launcher!.once("exit", resolve));
      launcher.kill("SIGTERM");
      await ended;
    }
    await world?.close();
  });

  it("loads the page again; after the fourth kill in a minute the native window, whose Relancer starts afresh", async () => {
    launcher = spawn(hostExecutable, [], { env: world.env, stdio: ["ignore", "ignore", "pipe"] });
    const pid = launcher.pid!;
    // The launcher says on standard error each time a reload brought the page back.
    let log = "";
    launcher.stderr!.on("data", (chunk) => (log += String(chunk)));
    const returns = () => log.split("tarnwick: the page is back").length - 1;
    let window = "";
    await waitUntil("the launcher's window with its page", async () => {
      [window = ""] = await visibleWindows(pid);
      return window !== "" && (await drawn(window, path.join(shotsDir, "web-process-first.png")));
    });

    let killed = await webProcess(pid);
    assert.ok(killed, "the launcher has a web process");
    // What keeps the page's memory down reaches its process only through the environment it
    // was started with.
    const environment = (await readFile(`/proc/${killed}/environ`, "utf8")).split("\0");
    assert.ok(environment.includes("JSC_useDFGJIT=false"), environment.join("\n"));
    assert.ok(
      environment.some(
        (entry) =>
          entry.startsWith("GLIBC_TUNABLES=") &&
          entry.includes("glibc.malloc.mmap_threshold=131072"),
      ),
      environment.join("\n"),
    );
    let replacement: number | undefined;
    const replaced = async () => {
      replacement = await webProcess(pid);
      return replacement !== undefined && replacement !== killed;
    };

    // Killed once: a new web process in the same window, and the page on it again.
    process.kill(killed, "SIGKILL");
    await waitUntil("a new web process", replaced);
    await waitUntil("the page back", async () => returns() === 1);
    const reloaded = path.join(shotsDir, "web-process-reloaded.png");
    await waitUntil("the page drawn again", () => drawn(window, reloaded));
    assert.deepEqual(await visibleWindows(pid), [window], "the same window");
    console.log(`     picture: ${reloaded}`);

    // Twice more within the minute, each reloaded; the fourth kill is one too many.
    for (const kill of [2, 3]) {
      killed = replacement!;
      process.kill(killed, "SIGKILL");
      await waitUntil(`web process ${kill + 1}`, replaced);
      await waitUntil(`the page back ${kill} times`, async () => returns() === kill);
    }
    process.kill(replacement!, "SIGKILL");

    // The launcher's own window goes; the one left says the interface stopped.
    let notice = "";
    await waitUntil("only the native window on the screen", async () => {
      const windows = await visibleWindows(pid);
      notice = windows.length === 1 && windows[0] !== window ? windows[0]! : "";
      return notice !== "";
    });
    const stopped = path.join(shotsDir, "web-process-stopped.png");
    await waitUntil("the native window drawn", () => drawn(notice, stopped));
    console.log(`     picture: ${stopped}`);
    assert.equal(await webProcess(pid), undefined, "no web process is started again");
    assert.equal(launcher.exitCode, null, "the launcher waits for the player's answer");

    // "Relancer" has the focus: Enter starts the launcher afresh in the same process, which
    // opens a new window with the page.
    // "Relancer" sits left of "Fermer" at the window's bottom right (GTK's button box, 20 px
    // border): a click there starts the launcher afresh in the same process.
    const { stdout: shape } = await run("xdotool", ["getwindowgeometry", "--shell", notice]);
    const size = Object.fromEntries(shape.split("\n").map((l) => l.split("=")));
    await run("xdotool", [
      "mousemove",
      "--window",
      notice,
      String(Number(size.WIDTH) - 170),
      String(Number(size.HEIGHT) - 36),
      "click",
      "1",
    ]);
    const restarted = path.join(shotsDir, "web-process-restarted.png");
    // (The new process's X window may take the old one's id: the server reuses a client's ids.)
    await waitUntil("a fresh launcher window with its page", async () => {
      const windows = await visibleWindows(pid);
      return (
        windows.length === 1 &&
        windows[0] !== notice &&
        (await webProcess(pid)) !== undefined &&
        (await drawn(windows[0]!, restarted))
      );
    });
    console.log(`     picture: ${restarted}`);
    assert.ok(await webProcess(pid), "a new web process");
  });
});
