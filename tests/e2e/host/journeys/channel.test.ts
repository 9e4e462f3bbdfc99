import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { readdir, readFile } from "node:fs/promises";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { waitUntil } from "../../harness/ports.ts";
import { chooseFolderInPicker } from "../harness/picker.ts";
import { hasText, introGone, press, shot, signIn, signInShown, until } from "../harness/page.ts";
import { ALINE, hostExecutable, startWorld, type World } from "../harness/world.ts";
import { APP_ID, LAUNCHER_VERSION } from "../harness/identity.ts";

const signedIn = `${introGone} && ${hasText("[data-testid=sidebar]", ALINE.name)}`;

/** Starts the launcher as the system does for a link, and gives its exit status. */
function secondStart(world: World, args: string[]): Promise<number | null> {
  return new Promise((resolve, reject) => {
    const child = spawn(hostExecutable, args, { env: world.env, stdio: "ignore" });
    child.once("error", reject);
    child.once("exit", (code) => resolve(code));
  });
}

/** This start's log file: the newest in the logs folder. */
async function logText(world: World): Promise<string> {
  const folder = path.join(world.env.XDG_STATE_HOME!, APP_ID, "logs");
  const files = existsSync(folder) ? (await readdir(folder)).filter((f) => f.endsWith(".log")) : [];
  const newest = files.sort().at(-1);
  return newest ? readFile(path.join(folder, newest), "utf8") : "";
}

describe("the channel between the interface and the real host", { timeout: 300000 }, () => {
  let world: World;
  before(async () => (world = await startWorld({ game: true })));
  after(async () => world?.close());

  it("after a reload, the old page's folder picked late settles no call of the new page", async () => {
    const browser = await world.launch();
    await until(browser, "the sign-in screen", signInShown);
    const [launcher] = await world.launcherPids();

    // The page before the reload asks for a folder, and the picker stays open over the reload.
    const oldId = await browser.execute(() => {
      let id = -1;
      const seen = (event: Event) => (id = JSON.parse((event as CustomEvent<string>).detail).id);
      window.addEventListener("tarnwick-request", seen);
      void window.api.dialog.selectFolder();
      window.removeEventListener("tarnwick-request", seen);
      (window as unknown as { __beforeReload: boolean }).__beforeReload = true;
      return id;
    });
    assert.ok(oldId > 0, "the picker's request went out");
    await browser.execute(() => location.reload());
    await until(browser, "the page loaded again", `!window.__beforeReload && (${signInShown})`);

    // The new page records what it sends and receives, and calls until its ids would reach the
    // old one's (a page that numbers its calls from 1 at every load gets there within a few). The
    // picker is modal: a second one could not be answered before it, so these calls stand for
    // whatever the new page has in flight when the old reply comes.
    const newIds = await browser.execute(async (oldId: number) => {
      const w = window as unknown as {
        __tarnwickReceive: (message: unknown) => void;
        __received: Array<{ id?: number }>;
        __settled: unknown[];
      };
      const posted: number[] = [];
      window.addEventListener("tarnwick-request", (event) =>
        posted.push(JSON.parse((event as CustomEvent<string>).detail).id),
      );
      w.__received = [];
      const receive = w.__tarnwickReceive;
      w.__tarnwickReceive = (message: unknown) => {
        w.__received.push(typeof message === "string" ? JSON.parse(message) : message);
        receive(message);
      };
      w.__settled = [];
      const calls: Array<Promise<unknown>> = [];
      do {
        calls.push(window.api.app.getVersion().then((value) => w.__settled.push(value)));
      } while (posted.at(-1)! < oldId && calls.length < 1000);
      await Promise.all(calls);
      return posted;
    }, oldId);

    await chooseFolderInPicker(launcher!, world.home, "channel-late-picker");
    await until(
      browser,
      "the old page's reply delivered to the new page",
      `window.__received.some((m) => m.id === ${oldId})`,
    );
    assert.ok(!newIds.includes(oldId), `the new page called with the old page's id ${oldId}`);
    const settled = await browser.execute(
      () => (window as unknown as { __settled: unknown[] }).__settled,
    );
    assert.equal(settled.length, newIds.length);
    assert.ok(
      settled.every((value) => value === LAUNCHER_VERSION),
      "a call settled with another's value",
    );
  });

  it("a payment link handed over by a second start while the interface is still starting reaches it", async () => {
    // A remembered session, so the next start goes straight to the hub.
    let browser = await world.launch();
    await signIn(browser, ALINE, true);
    await until(browser, "the hub", signedIn);
    await world.quit();

    // The next start keeps the lock; as soon as it holds it, a second start hands over the link,
    // long before the interface has subscribed to links.
    const socket = path.join(world.env.XDG_RUNTIME_DIR!, `${APP_ID}.sock`);
    const starting = world.launch({ args: ["--single-instance"] });
    await waitUntil("the launcher holding its lock", async () => existsSync(socket), 2000);
    assert.equal(
      await secondStart(world, ["tarnwick://boutique/success?session_id=cs_during_start"]),
      0,
    );
    browser = await starting;
    await until(
      browser,
      "the payment's success dialog",
      hasText("[role=dialog]", "Paiement réussi"),
    );
    await shot(
      browser,
      "channel-link-during-start",
      "a payment's link handed over while the interface was starting: the shop's success dialog",
    );
  });

  it("the page's console warnings and errors land in the log file once each, secrets taken out", async () => {
    const browser = await world.launch();
    await until(browser, "the interface", introGone);
    await browser.execute(() => {
      console.error("Launch failed:", "Authorization: Bearer e2e-secret-token");
      console.warn("Updater check/download failed:", new Error("délai dépassé"));
      console.log("only chatter");
      setTimeout(() => {
        throw new Error("uncaught in the e2e page");
      }, 0);
    });
    await waitUntil("the page's lines in the log file", async () =>
      (await logText(world)).includes("uncaught in the e2e page"),
    );
    const log = await logText(world);
    const lines = log.split("\n");
    const launchFailed = lines.filter((line) => line.includes("Launch failed:"));
    assert.equal(launchFailed.length, 1, launchFailed.join("\n"));
    assert.match(
      launchFailed[0]!,
      /tarnwick: page error: Launch failed: Authorization: \[redacted\]$/,
    );
    assert.match(
      log,
      /tarnwick: page warning: Updater check\/download failed: Error: délai dépassé/,
    );
    assert.match(log, /tarnwick: page error: Uncaught Error: uncaught in the e2e page/);
    assert.doesNotMatch(log, /e2e-secret-token/);
    assert.doesNotMatch(log, /only chatter/);
  });

  it("a start writes no unused-preload warning: the idle prefetch preloads nothing it does not use at once", async () => {
    const browser = await world.launch();
    await until(browser, "the interface", introGone);
    // WebKit looks for unused preloads a few seconds after the load event; the page's own clock
    // says when that moment has passed, and a line the page writes afterwards shows the log has
    // everything before it.
    await until(
      browser,
      "ten seconds after the load event",
      `performance.getEntriesByType("navigation")[0].loadEventEnd > 0 &&
       performance.now() - performance.getEntriesByType("navigation")[0].loadEventEnd > 10000`,
    );
    // The links in the page that the shipped document does not hold: those added at run time.
    const preloads = await browser.execute(async () => {
      const listed = (root: ParentNode) =>
        [...root.querySelectorAll("link[rel=preload], link[rel=modulepreload]")].map(
          (link) => `${link.getAttribute("rel")} ${link.getAttribute("href")}`,
        );
      const shipped = new DOMParser().parseFromString(
        await (await fetch(location.href)).text(),
        "text/html",
      );
      const atStart = new Set(listed(shipped));
      return listed(document).map((link) => (atStart.has(link) ? `${link} (shipped)` : link));
    });
    await browser.execute(() => console.warn("e2e: preload window over"));
    await waitUntil("the page's line in the log file", async () =>
      (await logText(world)).includes("e2e: preload window over"),
    );
    const unused = (await logText(world))
      .split("\n")
      .filter((line) => line.includes("preloaded using link preload"));
    console.log(`     preload links in the page: ${preloads.join(", ") || "none"}`);
    assert.deepEqual(unused, [], "no unused-preload warning in the log");
    // Whether WebKit warns depends on how far the prefetch got when it looked; a preload added
    // for a lazy chunk is the cause, on any machine. The document's own are what it uses at once.
    assert.deepEqual(
      preloads.filter((link) => !link.endsWith("(shipped)")),
      [],
      "no lazy chunk is preloaded",
    );
  });

  it("Copier le diagnostic puts the redacted diagnostic on the clipboard and says so", async () => {
    await world.quit();
    await world.writeSettings({ gamePath: world.gameFolder });
    const browser = await world.launch();
    await signIn(browser, ALINE);
    await until(browser, "the hub", signedIn);
    await press(browser, "Paramètres");
    await press(browser, "Compte");
    // What reaches the clipboard, seen on its way there: the system clipboard itself has no
    // reader on this machine.
    await browser.execute(() => {
      const clipboard = navigator.clipboard;
      const write = clipboard.writeText.bind(clipboard);
      clipboard.writeText = (text: string) => {
        (window as unknown as { copied: string }).copied = text;
        return write(text);
      };
    });
    await press(browser, "Copier le diagnostic");
    await until(browser, "the copied toast", hasText("[data-testid=toast]", "Diagnostic copié"));
    await shot(
      browser,
      "settings-account-diagnostic-copied",
      "settings, account tab: diagnostic copied",
    );
    const text = await browser.execute(() => (window as unknown as { copied: string }).copied);
    console.log(`     the diagnostic of this run:\n${text.replace(/^/gm, "       | ")}`);
    assert.match(text, /^Launcher: 1\.0\.\d+ \(Linux/m);
    assert.match(text, /^Moteur web: WebKitGTK 2\./m);
    assert.match(text, /^Rendu: with(out)? compositing \(.+\)$/m);
    assert.match(text, /^Mise à jour: /m);
    assert.match(text, /^Dossier du jeu: ~\/Games\/Nanos World \(Nanos World trouvé\)$/m);
    assert.match(text, /^== Journal \(\d+ dernières lignes\) ==$/m);
    assert.ok(!text.includes(world.home), "the home folder is taken out");
    assert.ok(!text.includes(ALINE.email), "the e-mail address is taken out");
  });
});
