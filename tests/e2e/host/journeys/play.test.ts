import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { waitUntil } from "../../harness/ports.ts";
import { shot, signIn, until } from "../harness/page.ts";
import { ALINE, startWorld, type World } from "../harness/world.ts";

const SERVER = { id: "srv_tarnwick_main", endpoint: "127.0.0.1:7777" };

describe(
  "Play on the real launcher: queue, admission, the game started",
  { timeout: 300000 },
  () => {
    let world: World;
    before(async () => {
      world = await startWorld({ game: true });
      // The folder the settings page would have stored.
      await world.writeSettings({ gamePath: world.gameFolder });
    });
    after(async () => world?.close());

    it("queues on Play; the admission starts NanosWorld.exe in its folder with +connect and host:port", async () => {
      const browser = await world.launch();
      await signIn(browser, ALINE);
      await until(
        browser,
        "Play enabled",
        `(() => { const b = document.querySelector("[data-testid=play-button]"); return !!b && !b.disabled && b.textContent.includes("Jouer"); })()`,
      );
      await shot(browser, "play-hub", "the hub with the game folder set: Play enabled");

      await (await browser.$("[data-testid=play-button]")).click();
      await until(
        browser,
        "the queue position",
        `/^Position \\d+ \\/ \\d+$/.test(document.querySelector("[data-testid=queue-detail]")?.textContent ?? "")`,
      );
      await shot(browser, "play-queue", "Play pressed: waiting in the server's queue");
      const record = path.join(world.gameFolder, "started.txt");
      assert.equal(existsSync(record), false, "the game waits for the admission");

      await world.api.control("/queue/admit", { serverId: SERVER.id, user: ALINE.email });
      await waitUntil("the game started", async () => existsSync(record));
      const [cwd, ...args] = (await readFile(record, "utf8"))
        .split("\n")
        .filter((line) => line !== "");
      assert.equal(cwd, world.gameFolder);
      assert.deepEqual(args, ["+connect", SERVER.endpoint]);

      await until(
        browser,
        "the queue panel gone",
        `!document.querySelector("[data-testid=queue-panel]") && !!document.querySelector("[data-testid=play-button]")`,
      );
      await shot(browser, "play-launched", "admitted: the game started, the hub back to Play");
    });
  },
);
