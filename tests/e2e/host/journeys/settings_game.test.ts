import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { waitUntil } from "../../harness/ports.ts";
import { chooseFolderInPicker } from "../harness/picker.ts";
import { hasText, press, shot, signIn, until } from "../harness/page.ts";
import { ALINE, startWorld, type World } from "../harness/world.ts";

describe(
  "the settings page's game tab with a folder chosen in the system's picker",
  { timeout: 300000 },
  () => {
    let world: World;
    before(async () => (world = await startWorld({ game: true })));
    after(async () => world?.close());

    it("stores the picked folder in settings.json and finds the game there", async () => {
      const browser = await world.launch();
      await signIn(browser, ALINE);
      await press(browser, "Paramètres");
      await press(browser, "Jeu");
      await until(browser, "the game tab", hasText("[role=status]", "Non configuré"));
      await shot(browser, "settings-game-empty", "settings, game tab: no folder yet");

      const [launcher] = await world.launcherPids();
      await press(browser, "Modifier");
      await chooseFolderInPicker(launcher!, world.gameFolder, "settings-game-picker");

      await until(browser, "the game found", hasText("[role=status]", "Nanos World détecté"));
      assert.equal(await (await browser.$("#settings-game-folder")).getValue(), world.gameFolder);
      // The saved mark shows only once the settings file holds the folder.
      await until(browser, "the saved mark", hasText("button", "Sauvegardé"));
      await waitUntil(
        "the folder in settings.json",
        async () => JSON.parse(await world.readSettingsText()).gamePath === world.gameFolder,
      );
      await shot(
        browser,
        "settings-game-chosen",
        "settings, game tab: the folder picked, Nanos World found",
      );
    });
  },
);
