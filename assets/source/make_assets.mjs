// Draws the launcher's pictures in Chromium from scenes.html, squeezes them with pngquant and cuts the
// intro clip with ffmpeg. Run from the repository: node assets/source/make_assets.mjs
// Needs /usr/bin/chromium, pngquant and ffmpeg (scripts/packages/frame.txt) and tests/e2e's playwright-core.
import { execFileSync } from "node:child_process";
import { mkdtempSync, mkdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const assets = join(here, "..");
const require = createRequire(join(assets, "../tests/e2e/package.json"));
const { chromium } = require("playwright-core");

const work = mkdtempSync(join(tmpdir(), "tarnwick-assets-"));
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--allow-file-access-from-files"] });
const page = await browser.newPage();
await page.goto(pathToFileURL(join(here, "scenes.html")).href);

async function drawTo(name) {
  const dataUrl = await page.evaluate((n) => window.draw(n), name);
  const file = join(work, `${name}.png`);
  writeFileSync(file, Buffer.from(dataUrl.split(",")[1], "base64"));
  return file;
}

function squeeze(source, target, quality) {
  mkdirSync(dirname(target), { recursive: true });
  execFileSync("pngquant", ["--force", "--strip", "--speed", "1", "--quality", quality, "--output", target, source]);
  console.log(`${target.slice(assets.length + 1)}: ${(statSync(target).size / 1024).toFixed(0)} KiB`);
}

for (const n of [1, 2, 3, 4]) {
  const name = `background_0${n}`;
  squeeze(await drawTo(name), join(assets, "background", `${name}.png`), "55-80");
}
for (const n of [1, 2]) {
  const name = `character_${n}`;
  const drawn = await drawTo(name);
  squeeze(drawn, join(assets, "characters", `${name}.png`), "60-85");
  // The hub's promo cards draw the characters about 230 px wide: they decode the variant that
  // covers that width at the screen's density (240 px on an ordinary screen, 460 on a
  // high-density one), not the full picture.
  for (const [suffix, width] of [["_card", 460], ["_card_small", 240]]) {
    const card = join(work, `${name}${suffix}.png`);
    execFileSync("convert", [drawn, "-filter", "Lanczos", "-resize", `${width}x`, card]);
    squeeze(card, join(assets, "characters", `${name}${suffix}.png`), "60-85");
  }
}
const quillet = await drawTo("quillet");
squeeze(quillet, join(assets, "quillet.png"), "70-90");
// The sidebar's coin beside the balance, drawn 16 px square: 32 px serves both densities.
const coin = join(work, "quillet_coin.png");
execFileSync("convert", [quillet, "-filter", "Lanczos", "-resize", "32x", coin]);
squeeze(coin, join(assets, "quillet_coin.png"), "70-90");

// Intro: the dusk skyline drifting slowly, the title card fading and settling in, a fade to black.
const backdrop = await drawTo("background_01");
const title = await drawTo("intro_title");
await browser.close();

const seconds = 4.6;
const clip = join(assets, "tarnwick-intro.mp4");
const filter = [
  `[0:v]scale=1440:810,zoompan=z='1+0.04*on/${seconds * 30}':x='iw/2-(iw/zoom/2)':y='ih/2-(ih/zoom/2)':d=1:s=1280x720:fps=30,`
    + `eq=brightness=-0.12:saturation=1.1,boxblur=2:1,format=yuv420p[bg]`,
  `[1:v]format=rgba,fade=t=in:st=0.5:d=1.0:alpha=1,fade=t=out:st=${seconds - 0.9}:d=0.6:alpha=1[title]`,
  `[bg][title]overlay=0:0:format=auto,fade=t=in:st=0:d=0.6,fade=t=out:st=${seconds - 0.5}:d=0.5,format=yuv420p[v]`,
].join(";");
execFileSync("ffmpeg", [
  "-y", "-loglevel", "error",
  "-loop", "1", "-t", String(seconds), "-i", backdrop,
  "-loop", "1", "-t", String(seconds), "-i", title,
  "-filter_complex", filter, "-map", "[v]",
  // VP9 in MP4, one key frame at its start and the index first: WebKitGTK plays it through
  // GStreamer's vp9dec (libvpx alone), which starts about 70 ms sooner than H.264's decoder there
  // (libav, with some 180 libraries to load); WebView2 plays it as well.
  "-c:v", "libvpx-vp9", "-crf", "36", "-b:v", "0", "-deadline", "good", "-cpu-used", "1", "-row-mt", "1",
  "-g", String(seconds * 30 + 1), "-pix_fmt", "yuv420p", "-movflags", "+faststart", "-an", "-r", "30", clip,
]);
console.log(`tarnwick-intro.mp4: ${(statSync(clip).size / 1024).toFixed(0)} KiB`);
rmSync(work, { recursive: true, force: true });
