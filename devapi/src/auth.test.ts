import assert from "node:assert/strict";
import { describe, test } from "node:test";
import type { AuthReply, UserRecord } from "../../ui/core/api/records.ts";
import { suiteServer } from "./testing.ts";

const t = suiteServer();

async function lastCode(email: string, kind: "verification" | "reset"): Promise<string> {
  const reply = await t.dev("GET", `/codes?email=${encodeURIComponent(email)}&kind=${kind}`);
  assert.equal(reply.status, 200);
  assert.ok(reply.body.last, `no ${kind} code for ${email}`);
  return reply.body.last.code;
}

describe("sign-in", () => {
  test("every seeded account signs in and reads itself back", async () => {
    const cases: [string, string, Partial<UserRecord>, (u: UserRecord) => void][] = [
      [
        "aline@tarnwick.test",
        "aline-dev-2026",
        { role: "PLAYER", whitelistStatus: "accepted", ban: null },
        (u) => assert.ok(u.discordId && u.steamId),
      ],
      [
        "nouveau@tarnwick.test",
        "nouveau-dev-2026",
        { discordId: null, steamId: null, whitelistStatus: "none", locale: null },
        () => {},
      ],
      [
        "brennan@tarnwick.test",
        "brennan-dev-2026",
        { hasContestedBan: false },
        (u) => assert.ok(u.ban?.expiresAt && Date.parse(u.ban.expiresAt) > Date.now()),
      ],
      [
        "corvin@tarnwick.test",
        "corvin-dev-2026",
        { locale: "en" },
        (u) => assert.equal(u.ban?.expiresAt, null),
      ],
      ["selene@tarnwick.test", "selene-dev-2026", { role: "ADMIN" }, () => {}],
      [
        "dorian@tarnwick.test",
        "dorian-dev-2026",
        { whitelistStatus: "none" },
        (u) => assert.ok(u.discordId && u.steamId),
      ],
    ];
    for (const [email, password, expected, extra] of cases) {
      const login = await t.api<AuthReply>("POST", "/auth/login", { body: { email, password } });
      assert.equal(login.status, 200, email);
      assert.equal(login.body.user.email, email);
      const me = await t.api<UserRecord>("GET", "/auth/me", { token: login.body.token });
      assert.equal(me.status, 200);
      assert.deepEqual(me.body, login.body.user);
      for (const [key, value] of Object.entries(expected))
        assert.deepEqual(me.body[key as keyof UserRecord], value, `${email} ${key}`);
      extra(me.body);
    }
  });

  test("a wrong password and an unknown address get the same 401", async () => {
    const wrong = await t.api("POST", "/auth/login", {
      body: { email: "aline@tarnwick.test", password: "nope" },
    });
    const unknown = await t.api("POST", "/auth/login", {
      body: { email: "personne@tarnwick.test", password: "nope" },
    });
    assert.equal(wrong.status, 401);
    assert.deepEqual(wrong.body, unknown.body);
    assert.deepEqual(wrong.body, { message: "Identifiants incorrects." });
    const english = await t.api("POST", "/auth/login", {
      lang: "en",
      body: { email: "x@y.z", password: "nope" },
    });
    assert.deepEqual(english.body, { message: "Incorrect credentials." });
  });

  test("calls without a token or with an unknown one are refused with 401 and a message", async () => {
    const paths: [string, string][] = [
      ["GET", "/auth/me"],
      ["GET", "/notifications"],
      ["GET", "/notifications/events"],
      ["GET", "/site/state"],
      ["GET", "/projects/published"],
      ["POST", "/queue/join?serverId=srv_tarnwick_main"],
      ["GET", "/shop/me"],
      ["GET", "/tickets/mine?projectId=prj_tarnwick"],
      ["GET", "/tickets/files/capture-voiture.png"],
      ["GET", "/recruitment/applications/me"],
      ["POST", "/auth/heartbeat"],
    ];
    for (const [method, path] of paths) {
      for (const token of [undefined, "not-a-token"]) {
        const reply = await t.api(method, path, { token });
        assert.equal(reply.status, 401, `${method} ${path} with ${token ?? "no token"}`);
        assert.equal(typeof reply.body.message, "string");
      }
    }
  });

  test("bad bodies get 400 with every problem listed", async () => {
    const cases: [unknown, string[]][] = [
      [{}, ["Le champ « email » est requis.", "Le champ « password » est requis."]],
      [
        { email: 42, password: ["x"] },
        ["Le champ « email » doit être un texte.", "Le champ « password » doit être un texte."],
      ],
      [[1, 2], ["Le corps de la requête doit être un objet JSON."]],
      ["{not json", ["Corps JSON invalide."]],
    ];
    for (const [body, messages] of cases) {
      const reply = await t.api("POST", "/auth/login", { body });
      assert.equal(reply.status, 400, JSON.stringify(body));
      assert.deepEqual([reply.body.message].flat(), messages);
    }
  });
});

describe("registration and e-mail verification", () => {
  test("a new account verifies its address with the code the server issued", async () => {
    const reg = await t.api<AuthReply>("POST", "/auth/register", {
      body: { username: "Maelys", email: "maelys@tarnwick.test", password: "motdepasse-long" },
    });
    assert.equal(reg.status, 201);
    assert.equal(reg.body.user.whitelistStatus, "none");
    const token = reg.body.token;
    assert.equal((await t.api("POST", "/auth/send-verification", { token })).status, 200);
    const code = await lastCode("maelys@tarnwick.test", "verification");
    assert.match(code, /^\d{6}$/);
    assert.ok(
      t.lines.some((line) => line.includes(code)),
      "the code is printed on the console",
    );
    const wrong = code === "000000" ? "111111" : "000000";
    assert.equal(
      (await t.api("POST", "/auth/verify-email", { token, body: { otp: wrong } })).status,
      400,
    );
    assert.equal(
      (await t.api("POST", "/auth/verify-email", { token, body: { otp: code } })).status,
      200,
    );
    assert.equal((await t.api("POST", "/auth/send-verification", { token })).status, 409);
  });

  test("registration refusals", async () => {
    const cases: [object, number][] = [
      [{ username: "Aline", email: "autre@tarnwick.test", password: "12345678" }, 409],
      [{ username: "Autre", email: "ALINE@tarnwick.test", password: "12345678" }, 409],
      [{ username: "Autre", email: "pas-une-adresse", password: "12345678" }, 400],
      [{ username: "Autre", email: "autre@tarnwick.test", password: "court" }, 400],
      [{ username: "a", email: "autre@tarnwick.test", password: "12345678" }, 400],
    ];
    for (const [body, status] of cases) {
      const reply = await t.api("POST", "/auth/register", { body });
      assert.equal(reply.status, status, JSON.stringify(body));
      assert.ok(reply.body.message);
    }
  });

  test("a code survives only a few wrong guesses", async () => {
    const reg = await t.api<AuthReply>("POST", "/auth/register", {
      body: { username: "Essais", email: "essais@tarnwick.test", password: "12345678" },
    });
    const token = reg.body.token;
    await t.api("POST", "/auth/send-verification", { token });
    const code = await lastCode("essais@tarnwick.test", "verification");
    const wrong = code === "999999" ? "888888" : "999999";
    const statuses = [];
    for (let i = 0; i < 5; i += 1)
      statuses.push(
        (await t.api("POST", "/auth/verify-email", { token, body: { otp: wrong } })).status,
      );
    assert.deepEqual(statuses, [400, 400, 400, 400, 429]);
    assert.equal(
      (await t.api("POST", "/auth/verify-email", { token, body: { otp: code } })).status,
      400,
      "the code is void now",
    );
  });
});

describe("password reset", () => {
  test("code, reset token, new password; old sessions end", async () => {
    const email = "dorian@tarnwick.test";
    const oldToken = await t.signIn(email, "dorian-dev-2026");
    assert.equal((await t.api("POST", "/auth/forgot-password", { body: { email } })).status, 200);
    assert.equal(
      (await t.api("POST", "/auth/forgot-password", { body: { email: "inconnu@tarnwick.test" } }))
        .status,
      200,
    );
    const code = await lastCode(email, "reset");
    const verified = await t.api("POST", "/auth/verify-reset-otp", { body: { email, otp: code } });
    assert.equal(verified.status, 200);
    const { resetToken } = verified.body;
    assert.equal(
      (await t.api("POST", "/auth/reset-password", { body: { resetToken, newPassword: "court" } }))
        .status,
      400,
    );
    assert.equal(
      (
        await t.api("POST", "/auth/reset-password", {
          body: { resetToken, newPassword: "nouveau-secret" },
        })
      ).status,
      200,
    );
    assert.equal(
      (
        await t.api("POST", "/auth/reset-password", {
          body: { resetToken, newPassword: "encore-autre" },
        })
      ).status,
      400,
      "a reset token is used once",
    );
    assert.equal((await t.api("GET", "/auth/me", { token: oldToken })).status, 401);
    assert.equal(
      (await t.api("POST", "/auth/login", { body: { email, password: "dorian-dev-2026" } })).status,
      401,
    );
    await t.signIn(email, "nouveau-secret");
    await t.dev("POST", "/reset");
  });
});

describe("account", () => {
  test("language, heartbeat, sanctions and the ban appeal", async () => {
    const token = await t.signIn("aline@tarnwick.test", "aline-dev-2026");
    const locale = await t.api<UserRecord>("PATCH", "/auth/me/locale", {
      token,
      body: { locale: "en" },
    });
    assert.equal(locale.body.locale, "en");
    assert.equal(
      (await t.api("PATCH", "/auth/me/locale", { token, body: { locale: "de" } })).status,
      400,
    );
    assert.equal(
      (await t.api("POST", "/auth/heartbeat", { token, body: { launcherVersion: "1.0.51" } }))
        .status,
      200,
    );
    assert.equal(
      (await t.api("POST", "/auth/heartbeat", { token, body: { launcherVersion: null } })).status,
      200,
    );
    assert.equal(
      (await t.api("POST", "/auth/heartbeat", { token, body: { launcherVersion: 1 } })).status,
      400,
    );
    const sanctions = await t.api("GET", "/auth/me/sanctions", { token });
    assert.equal(sanctions.body.whitelistStatus, "accepted");
    assert.equal(sanctions.body.activeBan, null);
    assert.equal(sanctions.body.warnings.length, 1);
    assert.equal(
      (await t.api("POST", "/auth/contest-ban", { token })).status,
      409,
      "nothing to appeal",
    );

    const banned = await t.signIn("corvin@tarnwick.test", "corvin-dev-2026");
    assert.equal((await t.api("POST", "/auth/contest-ban", { token: banned })).status, 200);
    assert.equal((await t.api("GET", "/auth/me", { token: banned })).body.hasContestedBan, true);
    assert.equal(
      (await t.api("POST", "/auth/contest-ban", { token: banned })).status,
      409,
      "once only",
    );
    const tickets = await t.api("GET", "/tickets/mine?projectId=prj_tarnwick", { token: banned });
    assert.equal(tickets.body[0].type, "STAFF_CONTACT", "the appeal opens a ticket");
  });
});
