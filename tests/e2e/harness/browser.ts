import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { chromium, type BrowserContext } from "playwright-core";

/** Debian's Chromium: TARNWICK_CHROMIUM when set, else `chromium` on PATH, else /usr/bin/chromium. */
export function chromiumPath(): string {
  const configured = process.env.TARNWICK_CHROMIUM;
  if (configured) return configured;
  try {
    const found = execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
    if (found) return found;
  } catch {
    // not on PATH
  }
  if (existsSync("/usr/bin/chromium")) return "/usr/bin/chromium";
  throw new Error(
    "Chromium not found: install the Debian package chromium or set TARNWICK_CHROMIUM.",
  );
}

/** A headless Chromium with its own profile folder, in the launcher's window size. */
export async function launchChromium(userDataDir: string): Promise<BrowserContext> {
  return chromium.launchPersistentContext(userDataDir, {
    executablePath: chromiumPath(),
    headless: true,
    viewport: { width: 1280, height: 720 },
    locale: "fr-FR",
    args: [
      "--no-sandbox",
      "--disable-dev-shm-usage",
      "--autoplay-policy=no-user-gesture-required",
      "--no-first-run",
    ],
  });
}
