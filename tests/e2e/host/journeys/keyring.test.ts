import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { waitUntil } from "../../harness/ports.ts";
import { hasText, introGone, signIn, signInShown, until } from "../harness/page.ts";
import { ALINE, callSecretService, startWorld, type World } from "../harness/world.ts";
import { APP_ID } from "../harness/identity.ts";

const signedIn = `${introGone} && ${hasText("[data-testid=sidebar]", ALINE.name)}`;
const PROMPTING = ["CreateCollection", "Unlock", "Prompt"];

describe("a desktop whose keyring would prompt, and nobody answers", { timeout: 300000 }, () => {
  let world: World;
  before(async () => (world = await startWorld({ promptingKeyring: true })));
  after(async () => world?.close());

  /** The prompting calls so far; a ping of our own goes last, and once it shows, everything before it does. */
  let pings = 0;
  const prompting = async () => {
    await gdbus(["org.freedesktop.DBus.Peer.Ping"]);
    pings += 1;
    await waitUntil(
      "the monitor caught up",
      async () => (await world.secretServiceCalls()).filter((m) => m === "Ping").length >= pings,
    );
    return (await world.secretServiceCalls()).filter((m) => PROMPTING.includes(m)).length;
  };
  const gdbus = async (method: string[]) => (await callSecretService(world.env, method)).out;

  it("shows sign-in, signs in with remember and restores the session without ever making it prompt", async () => {
    // This keyring prompts: making its default keyring is only possible through a prompt.
    const created = await gdbus([
      "org.freedesktop.Secret.Service.CreateCollection",
      "{'org.freedesktop.Secret.Collection.Label': <'Login'>}",
      "default",
    ]);
    assert.match(created, /\/org\/freedesktop\/secrets\/prompt\//);
    const before = await prompting();
    assert.equal(before, 1, "the monitor sees the prompting call");

    let browser = await world.launch();
    await until(browser, "the sign-in screen", signInShown);
    await signIn(browser, ALINE, true);
    await until(browser, "the hub", signedIn);
    assert.ok(
      existsSync(path.join(world.env.XDG_DATA_HOME!, APP_ID, "token.key")),
      "the key went to the key file",
    );

    await world.quit();
    browser = await world.launch();
    await until(browser, "the hub after the restart", signedIn);
    assert.equal(await prompting(), before, "the launcher made the keyring prompt");
    assert.match(await world.readSettingsText(), /"authToken": "tarnwick-protected:v1:/);
  });
});
