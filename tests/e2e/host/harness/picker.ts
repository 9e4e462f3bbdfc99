import { execFile } from "node:child_process";
import { appendFile, mkdir } from "node:fs/promises";
import path from "node:path";
import { promisify } from "node:util";
import { waitUntil } from "../../harness/ports.ts";
import { shotsDir } from "./page.ts";

const run = promisify(execFile);

async function xdotool(...args: string[]): Promise<string> {
  return (await run("xdotool", args)).stdout;
}

/** The launcher's visible windows other than its own main window: the GTK folder picker. */
async function pickerWindow(launcherPid: number): Promise<string | undefined> {
  const ids = (
    await xdotool("search", "--onlyvisible", "--pid", String(launcherPid)).catch(() => "")
  )
    .split(/\s+/)
    .filter(Boolean);
  for (const id of ids) {
    if ((await xdotool("getwindowname", id).catch(() => "Tarnwick\n")).trim() !== "Tarnwick")
      return id;
  }
  return undefined;
}

/**
 * Answers the real GTK folder picker the way a user at the keyboard does: the location entry
 * (Ctrl+L), the folder's path, then "Open". The picker is a native window outside the web view, so
 * WebDriver cannot see it; its picture is taken from the X screen.
 */
export async function chooseFolderInPicker(
  launcherPid: number,
  folder: string,
  shotName?: string,
): Promise<void> {
  let picker: string | undefined;
  await waitUntil(
    "the folder picker",
    async () => (picker = await pickerWindow(launcherPid)) !== undefined,
  );
  await xdotool("windowfocus", "--sync", picker!);
  // It opens on its "Recent" list, where a typed location is only a search: go to the home
  // folder first, so the location entry names a folder.
  await xdotool("key", "--clearmodifiers", "alt+Home");
  await xdotool("key", "--clearmodifiers", "ctrl+l");
  await xdotool("type", "--clearmodifiers", "--delay", "5", folder);
  if (shotName) {
    await mkdir(shotsDir, { recursive: true });
    await run("import", ["-window", "root", path.join(shotsDir, `${shotName}.png`)]);
    await appendFile(
      path.join(shotsDir, "index.txt"),
      `${shotName}.png\tthe system's folder picker (GTK), folder typed in\n`,
    );
  }
  // "Open" (Alt+O) takes the folder the entry names, wherever the keyboard focus is. The picker
  // checks the folder asynchronously and may miss a press made meanwhile, so press again until
  // it has accepted and gone.
  await waitUntil(
    "the folder picker closed",
    async () => {
      const open = await pickerWindow(launcherPid);
      if (open === undefined) return true;
      await xdotool("windowfocus", "--sync", open);
      await xdotool("key", "--clearmodifiers", "alt+o");
      return false;
    },
    100,
  );
}
