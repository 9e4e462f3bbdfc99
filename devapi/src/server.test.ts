import assert from "node:assert/strict";
import { execFile, spawn } from "node:child_process";
import { mkdtempSync } from "node:fs";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { promisify } from "node:util";
import { after, describe, test } from "node:test";
import type { NotificationList, SiteState, UserRecord } from "../../ui/core/api/records.ts";
import { devapiRoot } from "./fixtures.ts";
import { openEvents, suiteServer } from "./testing.ts";

const run = promisify(execFile);
const built = mkdtempSync(path.join(tmpdir(), "devapi-built-"));
const t = suiteServer({ builtPackagesDir: built });
after(() => rm(built, { recursive: true, force: true }));

async function minisignAccepts(file: Buffer, signatureB64: string): Promise<boolean> {
  const dir = await mkdtemp(path.join(tmpdir(), "devapi-verify-"));
  try {
    await writeFile(path.join(dir, "package"), file);
    await writeFile(path.join(dir, "package.minisig"), Buffer.from(signatureB64, "base64"));
    return await run("minisign", [
      "-V",
      "-q",
      "-p",
      path.join(devapiRoot, "keys", "update.pub"),
      "-m",
      path.join(dir, "package"),
    ]).then(
      () => true,
      () => false,
    );
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}

function deepLinkOf(html: string): string {
  const match = /data-deep-link="([^"]+)"/.exec(html);
  assert.ok(match, "the page carries a deep link");
  return (match[1] as string).replace(/&amp;/g, "&");
}

describe("cross-origin access", () => {
  test("only the launcher's origins and loopback pages are let in, with the headers the launcher sends", async () => {
    const cases: [string, boolean][] = [
      ["tarnwick-app://main", true],
      ["https://tarnwick-app.localhost", true],
      ["http://127.0.0.1:5173", true],
      ["http://localhost:4173", true],
      ["http://localhost", true],
      ["https://evil.example", false],
      ["http://127.0.0.1.evil.example", false],
      ["tarnwick-app://other", false],
    ];
    for (const [origin, allowed] of cases) {
      const res = await fetch(`${t.base}/api/auth/me`, {
        method: "OPTIONS",
        headers: {
          origin,
          "access-control-request-method": "PATCH",
          "access-control-request-headers": "authorization,x-lang,content-type",
        },
      });
      assert.equal(res.headers.get("access-control-allow-origin"), allowed ? origin : null, origin);
      if (allowed) {
        const headers = (res.headers.get("access-control-allow-headers") ?? "").toLowerCase();
        for (const name of ["authorization", "x-lang", "content-type"])
          assert.ok(headers.includes(name), `${origin} ${name}`);
        assert.match(res.headers.get("access-control-allow-methods") ?? "", /PATCH/);
      }
    }
  });

  test("a granted preflight may be kept for two hours, so the 5 s timers do not preflight every request", async () => {
    for (const [method, path] of [
      ["POST", "/api/auth/heartbeat"],
      ["GET", "/api/projects/published"],
      ["PATCH", "/api/projects/launcher-active"],
    ]) {
      const res = await fetch(`${t.base}${path}`, {
        method: "OPTIONS",
        headers: {
          origin: "tarnwick-app://main",
          "access-control-request-method": method as string,
          "access-control-request-headers": "authorization,content-type",
        },
      });
      assert.equal(res.headers.get("access-control-max-age"), "7200", `${method} ${path}`);
    }
  });

  test("an event stream keeps the CORS headers", async () => {
    const token = await t.signIn("aline@tarnwick.test", "aline-dev-2026");
    const abort = new AbortController();
    const res = await fetch(`${t.base}/api/notifications/events`, {
      headers: { origin: "tarnwick-app://main", authorization: `Bearer ${token}` },
      signal: abort.signal,
    });
    assert.equal(res.status, 200);
    assert.equal(res.headers.get("access-control-allow-origin"), "tarnwick-app://main");
    assert.match(res.headers.get("content-type") ?? "", /^text\/event-stream/);
    abort.abort();
  });
});

describe("bad input never breaks the server", () => {
  test("unknown ids, wrong types and broken bodies get a 4xx with a message", async () => {
    const token = await t.signIn("aline@tarnwick.test", "aline-dev-2026");
    const cases: [string, string, unknown][] = [
      ["PATCH", "/projects/launcher-active", { projectId: "prj_inconnu" }],
      ["PATCH", "/projects/launcher-active", { projectId: 12 }],
      ["PATCH", "/projects/launcher-active", "{"],
      ["PATCH", "/projects/launcher-active", null],
      ["PATCH", "/projects/launcher-active", '{"__proto__": {"projectId": "prj_tarnwick"}}'],
      ["GET", "/servers/status?id=srv_inconnu", undefined],
      ["GET", "/patchnotes?projectId=prj_inconnu", undefined],
      ["GET", "/patchnotes", undefined],
      ["GET", "/rules?projectId=%00", undefined],
      ["GET", "/queue/status?serverId=", undefined],
      ["GET", "/tickets/tkt_inconnu?projectId=prj_tarnwick", undefined],
      ["GET", "/tickets/tkt_7f3a9c21b4e0?projectId=prj_brumeval", undefined],
      [
        "GET",
        "/tickets/tkt_7f3a9c21b4e0/events?projectId=prj_tarnwick&projectId=prj_brumeval",
        undefined,
      ],
      [
        "POST",
        "/tickets/tkt_7f3a9c21b4e0/comment?projectId=prj_tarnwick",
        { content: "json au lieu de multipart" },
      ],
      ["GET", "/recruitment/types/rty_inconnu/categories", undefined],
      ["GET", "/recruitment/sessions/ses_inconnue/my-participation", undefined],
      ["POST", "/recruitment/applications", { typeId: ["rty_whitelist"] }],
      ["POST", "/recruitment/applications/app_inconnue/submit", undefined],
      ["PATCH", "/shop/cart/items/cit_inconnu", { quantity: 1.5 }],
      ["POST", "/shop/gift-cards/redeem", { code: { nested: true } }],
      ["GET", "/shop/players/search", undefined],
      ["GET", "/updates/launcher/windows/x86_64/pas-une-version", undefined],
      ["GET", "/updates/files/inconnu.exe", undefined],
      ["DELETE", "/inconnu", undefined],
    ];
    for (const [method, path, body] of cases) {
      const reply = await t.api(method, path, { token, body });
      assert.ok(reply.status >= 400 && reply.status < 500, `${method} ${path}: ${reply.status}`);
      const messages = [reply.body?.message].flat();
      assert.ok(
        messages.length > 0 && messages.every((m) => typeof m === "string" && m.trim() !== ""),
        `${method} ${path}`,
      );
    }
    const dev: [string, string, unknown][] = [
      ["POST", "/tickets/tkt_inconnu/reply", { content: "x" }],
      ["POST", "/applications/app_inconnue/status", { status: "ACCEPTED" }],
      ["POST", "/applications/app_corvin_1/status", { status: "PAS_UN_STATUT" }],
      ["POST", "/credits", { user: "personne", amount: 10 }],
      ["POST", "/credits", { user: "aline@tarnwick.test", amount: -5 }],
      ["POST", "/servers/srv_inconnu", { online: true }],
      ["POST", "/updates/publish", { version: "pas une version" }],
      ["POST", "/updates/publish", { version: "1.0.60", bytesPerSecond: 0 }],
      ["POST", "/users/personne/ban", {}],
    ];
    for (const [method, path, body] of dev) {
      const reply = await t.dev(method, path, body);
      assert.ok(reply.status >= 400 && reply.status < 500, `/__dev${path}: ${reply.status}`);
      assert.ok(reply.body.message, `/__dev${path}`);
    }
    assert.equal((await t.api("GET", "/auth/me", { token })).status, 200, "still serving");
  });
});

describe("live user events", () => {
  test("notifications, site changes and permission changes reach the user stream", async () => {
    const token = await t.signIn("aline@tarnwick.test", "aline-dev-2026");
    const stream = await openEvents(`${t.base}/api/notifications/events`, token);
    assert.equal(stream.status, 200);

    await t.dev("POST", "/credits", {
      user: "aline@tarnwick.test",
      amount: 250,
      reason: "événement",
    });
    const credited = await stream.next((e) => e.event === "notification");
    assert.equal(credited.data.type, "SHOP_CREDITS_GRANTED");
    assert.equal((await t.api("GET", "/shop/me", { token })).body.creditBalance, 1500);

    await t.dev("POST", "/site/maintenance", { enabled: true, title: "Redémarrage" });
    assert.equal(
      (await stream.next((e) => e.event === "site")).data.type,
      "SITE_MAINTENANCE_UPDATED",
    );
    const site = await t.api<SiteState>("GET", "/site/state", { token });
    assert.equal(site.body.maintenance?.enabled, true);
    assert.equal(site.body.maintenance?.title, "Redémarrage");

    await t.dev("POST", "/permissions", { user: "aline@tarnwick.test", role: "MODERATOR" });
    assert.equal((await stream.next((e) => e.event === "permissions")).data.role, "MODERATOR");
    assert.equal((await t.api<UserRecord>("GET", "/auth/me", { token })).body.role, "MODERATOR");

    await t.dev("POST", "/notifications", {
      user: "aline@tarnwick.test",
      title: "Bonjour",
      message: "Un message du staff.",
    });
    assert.equal((await stream.next((e) => e.event === "notification")).data.title, "Bonjour");
    stream.close();

    const list = await t.api<NotificationList>("GET", "/notifications", { token });
    assert.equal(list.body.items[0]?.title, "Bonjour");
    assert.equal(list.body.unread, 3);
    assert.equal(
      (await t.api<NotificationList>("PATCH", "/notifications/read-all", { token })).body.unread,
      0,
    );
    assert.deepEqual((await t.api<NotificationList>("DELETE", "/notifications", { token })).body, {
      unread: 0,
      items: [],
    });
  });
});

describe("outage switch, request log and open streams", () => {
  test("a downed API drops requests without an answer and ends its streams; back up, it answers again", async () => {
    const token = await t.signIn("aline@tarnwick.test", "aline-dev-2026");
    const mark = (await t.dev<{ last: number }>("GET", "/requests")).body.last;
    const events = await openEvents(`${t.base}/api/notifications/events`, token);
    try {
      assert.deepEqual((await t.dev("GET", "/streams")).body.streams, [
        { userId: "usr_aline", topics: ["user:usr_aline"] },
      ]);
      assert.equal((await t.dev("POST", "/outage", { down: true })).status, 200);
      await assert.rejects(
        events.next(() => false),
        /ended/,
      );
      assert.deepEqual((await t.dev("GET", "/streams")).body.streams, []);
      await assert.rejects(t.api("GET", "/auth/me", { token }));
      // The control surface itself stays up.
      assert.equal((await t.dev("POST", "/outage", { down: false })).status, 200);
      assert.equal((await t.api("GET", "/auth/me", { token })).status, 200);
    } finally {
      events.close();
      await t.dev("POST", "/outage", { down: false });
    }
    const seen = (
      await t.dev<{ requests: Array<{ method: string; path: string; token: string | null }> }>(
        "GET",
        `/requests?after=${mark}`,
      )
    ).body.requests;
    assert.deepEqual(
      seen.map(({ method, path, token: carried }) => [method, path, carried === token]),
      [
        ["GET", "/api/notifications/events", true],
        ["GET", "/api/auth/me", true],
        ["GET", "/api/auth/me", true],
      ],
    );
  });

  test("held, a signed-in account's requests wait until released while signing in still answers", async () => {
    const token = await t.signIn("aline@tarnwick.test", "aline-dev-2026");
    assert.equal((await t.dev("POST", "/hold", { held: true })).status, 200);
    try {
      let answered = false;
      const me = t.api("GET", "/auth/me", { token }).then((reply) => {
        answered = true;
        return reply;
      });
      // A request sent after the held one, without a token, answers first.
      await t.signIn("brennan@tarnwick.test", "brennan-dev-2026");
      assert.equal(answered, false);
      assert.equal((await t.dev("POST", "/hold", { held: false })).status, 200);
      assert.equal((await me).status, 200);
    } finally {
      await t.dev("POST", "/hold", { held: false });
    }
  });

  test("refuses a hold call without its switch", async () => {
    assert.equal((await t.dev("POST", "/hold", {})).status, 400);
  });

  test("refuses an outage call without its switch", async () => {
    assert.equal((await t.dev("POST", "/outage", {})).status, 400);
  });
});

describe("browser pages", () => {
  test("the community site pages and the control surface are served", async () => {
    for (const page of ["/", "/cgu", "/privacy", "/reset-password", "/panel/admin/", "/__dev/"]) {
      const res = await fetch(`${t.base}${page}`);
      assert.equal(res.status, 200, page);
      assert.match(res.headers.get("content-type") ?? "", /^text\/html/);
      assert.match(await res.text(), /<h1>/, page);
    }
  });

  test("linking Discord then Steam sets the ids and ends on the launcher's deep links", async () => {
    const token = await t.signIn("nouveau@tarnwick.test", "nouveau-dev-2026");
    const user = (await t.api<UserRecord>("GET", "/auth/me", { token })).body;

    const steamFirst = await fetch(`${t.base}/api/auth/steam?state=${user.id}`);
    assert.equal(steamFirst.status, 409);
    assert.match(deepLinkOf(await steamFirst.text()), /\/steam/);
    const unknown = await fetch(`${t.base}/api/auth/discord?state=`);
    assert.equal(unknown.status, 400);
    assert.match(deepLinkOf(await unknown.text()), /^tarnwick:\/\/.*\/discord/);

    for (const service of ["discord", "steam"]) {
      const form = await fetch(`${t.base}/api/auth/${service}?state=${user.id}`);
      assert.equal(form.status, 200);
      assert.match(await form.text(), new RegExp(`action="/api/auth/${service}/callback"`));
      const body = new URLSearchParams({
        state: user.id,
        username: `nouveau_${service}`,
        decision: "allow",
      });
      const done = await fetch(`${t.base}/api/auth/${service}/callback`, { method: "POST", body });
      assert.equal(done.status, 200);
      assert.equal(deepLinkOf(await done.text()), `tarnwick://linking/${service}?status=linked`);
    }
    const linked = (await t.api<UserRecord>("GET", "/auth/me", { token })).body;
    assert.match(linked.discordId ?? "", /^\d{18}$/);
    assert.match(linked.steamId ?? "", /^7656119\d{10}$/);
    assert.equal(linked.discordUsername, "nouveau_discord");
    assert.equal(linked.steamUsername, "nouveau_steam");

    const denied = await fetch(`${t.base}/api/auth/discord/callback`, {
      method: "POST",
      body: new URLSearchParams({ state: user.id, decision: "deny" }),
    });
    assert.equal(deepLinkOf(await denied.text()), "tarnwick://linking/discord?status=cancelled");
    assert.equal(
      (await t.api<UserRecord>("GET", "/auth/me", { token })).body.discordId,
      linked.discordId,
      "cancelling changes nothing",
    );
  });
});

describe("update feed", () => {
  test("204 until a release is published; then a package whose minisign signature checks", async () => {
    const feed = (platform: string, version: string) =>
      t.api("GET", `/updates/launcher/${platform}/${version}`);
    assert.equal((await feed("windows/x86_64", "1.0.51")).status, 204);

    const published = await t.dev("POST", "/updates/publish", {
      version: "1.0.52",
      notes: "Corrections.",
    });
    assert.equal(published.status, 200);
    const cases: [string, string, number][] = [
      ["windows/x86_64", "1.0.51", 200],
      ["linux/x86_64", "1.0.51", 200],
      ["windows/x86_64", "1.0.52", 204],
      ["windows/x86_64", "1.1.0", 204],
      ["windows/aarch64", "1.0.51", 204],
    ];
    for (const [platform, version, status] of cases)
      assert.equal((await feed(platform, version)).status, status, `${platform} ${version}`);

    const answer = (await feed("windows/x86_64", "1.0.51")).body;
    assert.equal(answer.version, "1.0.52");
    assert.equal(answer.notes, "Corrections.");
    assert.ok(Date.parse(answer.pub_date));
    assert.ok(answer.url.startsWith(`${t.base}/api/updates/files/`));
    const signatureFile = Buffer.from(answer.signature, "base64").toString("utf8");
    assert.match(
      signatureFile,
      /^untrusted comment: .*\n[A-Za-z0-9+/=]+\ntrusted comment: .*\n[A-Za-z0-9+/=]+\n$/,
    );

    const download = async (url: string) => {
      const res = await fetch(url);
      assert.equal(res.status, 200);
      return Buffer.from(await res.arrayBuffer());
    };
    assert.equal(
      await minisignAccepts(await download(answer.url), answer.signature),
      true,
      "the package matches its signature and the dev public key",
    );

    await t.dev("POST", "/updates/publish", { version: "1.0.53", tamper: true });
    const tampered = (await feed("windows/x86_64", "1.0.51")).body;
    assert.equal(tampered.version, "1.0.53");
    assert.equal(
      await minisignAccepts(await download(tampered.url), tampered.signature),
      false,
      "a tampered package fails the check",
    );
    await t.dev("DELETE", "/updates");
    assert.equal((await feed("windows/x86_64", "1.0.51")).status, 204);
  });

  test("a package is signed for its version, cut once on demand and resumed by range", async () => {
    await t.dev("POST", "/updates/publish", { version: "1.0.55", cutAt: 0.6 });
    const answer = (await t.api("GET", "/updates/launcher/linux/x86_64/1.0.51")).body;
    const signatureFile = Buffer.from(answer.signature, "base64").toString("utf8");
    assert.match(
      signatureFile.split("\n")[2] ?? "",
      /^trusted comment: timestamp:\d+\tfile:tarnwick-launcher-1\.0\.55-setup\.exe\tversion:1\.0\.55$/,
    );

    const first = await fetch(answer.url);
    const etag = first.headers.get("etag");
    const size = Number(first.headers.get("content-length"));
    assert.ok(etag, "the package carries a validator");
    const kept: Buffer[] = [];
    const reader = first.body!.getReader();
    await assert.rejects(async () => {
      for (let next = await reader.read(); !next.done; next = await reader.read())
        kept.push(Buffer.from(next.value));
    }, "the transfer breaks off before its announced length");
    const held = Buffer.concat(kept);
    assert.equal(held.length, Math.floor(size * 0.6));

    const rest = await fetch(answer.url, {
      headers: { range: `bytes=${held.length}-`, "if-range": etag },
    });
    assert.equal(rest.status, 206);
    assert.equal(rest.headers.get("content-range"), `bytes ${held.length}-${size - 1}/${size}`);
    const whole = Buffer.concat([held, Buffer.from(await rest.arrayBuffer())]);
    assert.equal(await minisignAccepts(whole, answer.signature), true);

    const stale = await fetch(answer.url, {
      headers: { range: `bytes=${held.length}-`, "if-range": '"another"' },
    });
    assert.equal(stale.status, 200, "a validator of another file gets the whole file");
    assert.equal(Buffer.from(await stale.arrayBuffer()).length, size);
  });

  test("a throttled package arrives in slices, whole and signed, and stops when the client goes", async () => {
    await t.dev("POST", "/updates/publish", { version: "1.0.54", bytesPerSecond: 2 * 1024 * 1024 });
    const answer = (await t.api("GET", "/updates/launcher/linux/x86_64/1.0.51")).body;
    const res = await fetch(answer.url);
    const reader = res.body!.getReader();
    const first = await reader.read();
    assert.ok(
      first.value && first.value.length < Number(res.headers.get("content-length")),
      "the first slice is not the whole package",
    );
    const chunks = [Buffer.from(first.value!)];
    for (let next = await reader.read(); !next.done; next = await reader.read())
      chunks.push(Buffer.from(next.value));
    assert.equal(await minisignAccepts(Buffer.concat(chunks), answer.signature), true);

    const abandoned = new AbortController();
    const slow = await fetch(answer.url, { signal: abandoned.signal });
    await slow.body!.getReader().read();
    abandoned.abort();
    assert.equal(
      (await t.api("GET", "/auth/me")).status,
      401,
      "still serving after the client left",
    );
    await t.dev("DELETE", "/updates");
  });
});

describe("publishing a built package", () => {
  test("a file of the packages folder is served and signed as it is; other names are refused", async () => {
    const name = "tarnwick-9.9.9-linux-x86_64";
    const content = Buffer.from("#!/bin/sh\necho tarnwick 9.9.9\n");
    await writeFile(path.join(built, name), content);
    const published = await t.dev("POST", "/updates/publish", {
      version: "9.9.9",
      package: name,
      platforms: ["linux-x86_64"],
    });
    assert.equal(published.status, 200);
    const answer = (await t.api("GET", "/updates/launcher/linux/x86_64/1.0.51")).body;
    assert.equal(answer.url, `${t.base}/api/updates/files/${name}`);
    const bytes = Buffer.from(await (await fetch(answer.url)).arrayBuffer());
    assert.deepEqual(bytes, content);
    assert.equal(await minisignAccepts(bytes, answer.signature), true);
    assert.equal((await t.api("GET", "/updates/launcher/windows/x86_64/1.0.51")).status, 204);
    const refusals: [string, number][] = [
      ["../../etc/passwd", 400],
      ["/etc/passwd", 400],
      ["absent-9.9.9", 404],
    ];
    for (const [packageName, status] of refusals) {
      assert.equal(
        (await t.dev("POST", "/updates/publish", { version: "9.9.10", package: packageName }))
          .status,
        status,
        packageName,
      );
    }
  });
});

describe("command line", () => {
  test("--port 0 prints the address it listens on, and SIGTERM stops it cleanly", async () => {
    const child = spawn(
      process.execPath,
      ["--import", "tsx", "src/main.ts", "--port", "0", "--queue-tick", "0"],
      {
        cwd: devapiRoot,
        stdio: ["ignore", "pipe", "pipe"],
      },
    );
    const exited = new Promise<number | null>((resolve) => child.once("exit", resolve));
    let output = "";
    const origin = await new Promise<string>((resolve, reject) => {
      child.stdout.on("data", (chunk) => {
        output += String(chunk);
        const match = /^DEVAPI_LISTENING (http:\/\/127\.0\.0\.1:\d+)$/m.exec(output);
        if (match) resolve(match[1] as string);
      });
      child.once("exit", (code) => reject(new Error(`exited with ${code}: ${output}`)));
    });
    const reply = await fetch(`${origin}/api/auth/login`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ email: "aline@tarnwick.test", password: "aline-dev-2026" }),
    });
    assert.equal(reply.status, 200);
    child.kill("SIGTERM");
    assert.equal(await exited, 0);
  });

  test("a bad option or a taken port ends it with a message", async () => {
    const cases: [string[], number, RegExp][] = [
      [["--port", "huit"], 2, /--port/],
      [["--port", "70000"], 2, /--port/],
      [["--port", String(t.server.port)], 1, /cannot start/],
    ];
    for (const [args, code, message] of cases) {
      const result = await run(process.execPath, ["--import", "tsx", "src/main.ts", ...args], {
        cwd: devapiRoot,
      }).then(
        () => null,
        (error: { code: number; stderr: string }) => error,
      );
      assert.equal(result?.code, code, args.join(" "));
      assert.match(result?.stderr ?? "", message);
    }
  });
});

describe("reset", () => {
  test("every domain starts again from the fixtures, and the sessions signed in before end", async () => {
    // The fixtures' dates are set from the moment they are loaded, so they are left out.
    const world = async () =>
      JSON.stringify((await t.dev("GET", "/state")).body).replace(
        /\d{4}-\d\d-\d\dT[\d:.]+Z/g,
        "(date)",
      );
    await t.dev("POST", "/reset");
    const seeded = await world();
    const token = await t.signIn("aline@tarnwick.test", "aline-dev-2026");

    const changes: [string, unknown][] = [
      ["/credits", { user: "aline@tarnwick.test", amount: 40 }],
      ["/site/maintenance", { enabled: true }],
      ["/queue/advance", { steps: 2 }],
      ["/tickets/tkt_7f3a9c21b4e0/status", { status: "CLOSED" }],
      ["/users/aline@tarnwick.test/ban", { reason: "Essai" }],
      ["/updates/publish", { version: "1.0.52" }],
    ];
    for (const [endpoint, body] of changes)
      assert.equal((await t.dev("POST", endpoint, body)).status, 200, endpoint);
    assert.notEqual(await world(), seeded);

    await t.dev("POST", "/reset");
    assert.equal(await world(), seeded);
    assert.equal((await t.api("GET", "/auth/me", { token })).status, 401);
  });
});
