// The updater: its verification against b2sum, and its peak memory during downloads.
import { execFileSync, spawn, spawnSync } from "node:child_process";
import { randomFillSync } from "node:crypto";
import { closeSync, openSync, writeSync } from "node:fs";
import { mkdir, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { QUICK, ROOT, UPDATE, log, mib, ms, raw, rows } from "../bench.ts";
import { serveFolder } from "../servers.ts";

function runAsync(
  command: string,
  args: string[],
): Promise<{ status: number | null; stdout: string; stderr: string }> {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { stdio: ["ignore", "pipe", "pipe"] });
    let stdout = "";
    let stderr = "";
    child.stdout.on("data", (c) => (stdout += c));
    child.stderr.on("data", (c) => (stderr += c));
    child.once("error", reject);
    child.once("close", (status) => resolve({ status, stdout, stderr }));
  });
}

export async function measureUpdate() {
  log(
    "update verification: the updater's check against b2sum on the same 100 MiB package, with hyperfine",
  );
  const dir = path.join(tmpdir(), `tarnwick-bench-update-${process.pid}`);
  await mkdir(dir, { recursive: true });
  try {
    const key = path.join(ROOT, "devapi/keys/update.key");
    const pub = path.join(ROOT, "devapi/keys/update.pub");
    const makePackage = (name: string, mibs: number) => {
      const file = path.join(dir, name);
      const fd = openSync(file, "w");
      const chunk = Buffer.alloc(1 << 20);
      for (let i = 0; i < mibs; i++) writeSync(fd, randomFillSync(chunk));
      closeSync(fd);
      execFileSync("minisign", ["-S", "-s", key, "-m", file, "-x", `${file}.minisig`], {
        stdio: "ignore",
      });
      return file;
    };
    const big = makePackage("package-100.bin", 100);
    const small = makePackage("package-10.bin", 10);
    const json = path.join(dir, "hyperfine.json");
    const runs = QUICK ? 5 : 15;
    const hf = spawnSync(
      "hyperfine",
      [
        "--warmup",
        "2",
        "--runs",
        String(runs),
        "--export-json",
        json,
        "--style",
        "none",
        "-n",
        "b2sum",
        `b2sum ${big}`,
        "-n",
        "ours",
        `${UPDATE} verify ${big} ${big}.minisig ${pub}`,
      ],
      { encoding: "utf8" },
    );
    if (hf.status !== 0) throw new Error(`hyperfine failed: ${hf.stderr}`);
    const results = JSON.parse(await readFile(json, "utf8")).results as Array<{
      command: string;
      median: number;
    }>;
    const t = Object.fromEntries(results.map((x) => [x.command, x.median]));
    const rate = (s: number) => 100 / s;
    // Peak memory of whole downloads, over loopback, for two sizes of package.
    const served = await serveFolder(dir);
    // The server lives in this process, so the download runs without blocking it.
    const peak = async (file: string) => {
      const out = await runAsync("/usr/bin/time", [
        "-f",
        "maxrss_kib %M",
        UPDATE,
        "download",
        `${served.origin}/${path.basename(file)}`,
        `${file}.minisig`,
        pub,
        `${file}.got`,
      ]);
      if (out.status !== 0) throw new Error(`download failed: ${out.stderr}`);
      return Number(out.stderr.match(/maxrss_kib (\d+)/)![1]);
    };
    let peakBig: number, peakSmall: number;
    try {
      peakSmall = await peak(small);
      peakBig = await peak(big);
    } finally {
      await served.close();
    }
    raw.update = { seconds: t, peakSmall, peakBig };
    const ratio = t.b2sum / t.ours;
    rows.push({
      figure: "update verification, 100 MiB package",
      ours: `${rate(t.ours).toFixed(0)} MiB/s`,
      floor: `b2sum ${rate(t.b2sum).toFixed(0)} MiB/s`,
      ratio: `${ratio.toFixed(2)}× b2sum`,
      budget: "≥ 0.8× b2sum",
      pass: ratio >= 0.8,
      note: `hyperfine medians over ${runs} runs: ours ${ms(t.ours * 1000)}, b2sum ${ms(t.b2sum * 1000)}`,
    });
    rows.push({
      figure: "peak memory during a download (10 MiB → 100 MiB)",
      ours: `${mib(peakSmall)} → ${mib(peakBig)}`,
      ratio: `${(peakBig / peakSmall).toFixed(2)}× for 10× the bytes`,
      budget: "independent of size",
      // Allocator noise is a few hundred KiB; a package held in memory would add 90 MiB.
      pass: peakBig - peakSmall < 4096,
      note: "maximum resident set of the update driver (/usr/bin/time), downloading over loopback and verifying",
    });
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}
