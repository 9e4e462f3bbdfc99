import assert from "node:assert/strict";
import { describe, test } from "node:test";
import type { QueueRecord } from "../../ui/core/api/records.ts";
import { openEvents, suiteServer } from "./testing.ts";

const SERVER = "srv_tarnwick_main";
const t = suiteServer();

function streamUrl(token: string, serverId = SERVER): string {
  return `${t.base}/api/queue/stream?token=${encodeURIComponent(token)}&serverId=${encodeURIComponent(serverId)}`;
}

describe("queue", () => {
  test("join, follow the stream as the queue moves, get admitted with a launch token", async () => {
    const token = await t.signIn("aline@tarnwick.test", "aline-dev-2026");
    const joined = await t.api<QueueRecord>("POST", `/queue/join?serverId=${SERVER}`, { token });
    assert.equal(joined.status, 200);
    assert.deepEqual(
      {
        inQueue: joined.body.inQueue,
        status: joined.body.status,
        position: joined.body.position,
        waitingCount: joined.body.waitingCount,
        launchToken: joined.body.launchToken,
      },
      { inQueue: true, status: "WAITING", position: 4, waitingCount: 4, launchToken: null },
    );

    const stream = await openEvents(streamUrl(token));
    assert.equal(stream.status, 200);
    const first = await stream.next();
    assert.equal(first.event, "queue");
    assert.equal(first.data.position, 4, "the stream starts with the current record");

    await t.dev("POST", "/queue/advance", { serverId: SERVER });
    assert.equal((await stream.next()).data.position, 3);
    await t.dev("POST", "/queue/advance", { serverId: SERVER, steps: 3 });
    const ready = await stream.next((e) => e.data.status === "READY");
    assert.equal(ready.data.inQueue, true);
    assert.equal(ready.data.serverId, SERVER);
    assert.match(ready.data.launchToken, /^[\w-]{20,}$/);
    assert.ok(Date.parse(ready.data.readyExpiresAt) > Date.now());

    const status = await t.api<QueueRecord>("GET", `/queue/status?serverId=${SERVER}`, { token });
    assert.equal(status.body.launchToken, ready.data.launchToken, "a poll sees the same admission");

    assert.equal((await t.api("DELETE", `/queue/leave?serverId=${SERVER}`, { token })).status, 200);
    const left = await stream.next((e) => e.data.inQueue === false);
    assert.equal(left.data.status, "IDLE");
    stream.close();
  });

  test("the control surface admits a given player at once; joining again keeps the place", async () => {
    const aline = await t.signIn("aline@tarnwick.test", "aline-dev-2026");
    const selene = await t.signIn("selene@tarnwick.test", "selene-dev-2026");
    await t.api("POST", `/queue/join?serverId=${SERVER}`, { token: aline });
    const second = await t.api<QueueRecord>("POST", `/queue/join?serverId=${SERVER}`, {
      token: selene,
    });
    assert.equal(second.body.position, 5);
    const again = await t.api<QueueRecord>("POST", `/queue/join?serverId=${SERVER}`, {
      token: selene,
    });
    assert.equal(again.body.position, 5);

    const alineStream = await openEvents(streamUrl(aline));
    await alineStream.next();
    assert.equal(
      (await t.dev("POST", "/queue/admit", { serverId: SERVER, user: "selene@tarnwick.test" }))
        .status,
      200,
    );
    const seleneStatus = await t.api<QueueRecord>("GET", `/queue/status?serverId=${SERVER}`, {
      token: selene,
    });
    assert.equal(seleneStatus.body.status, "READY");
    const alineNow = await alineStream.next();
    assert.equal(alineNow.data.waitingCount, 4, "the others' streams see the queue shrink");
    alineStream.close();
    assert.equal(
      (await t.dev("POST", "/queue/admit", { serverId: SERVER, user: "dorian@tarnwick.test" }))
        .status,
      409,
    );
  });

  test("a Fast Pass holder goes ahead of the ordinary queue", async () => {
    const selene = await t.signIn("selene@tarnwick.test", "selene-dev-2026");
    t.server.state.requireAccount("usr_selene").fastPass = {
      productName: "Fast Pass Mois",
      expiresAt: new Date(Date.now() + 86400000).toISOString(),
    };
    const joined = await t.api<QueueRecord>("POST", `/queue/join?serverId=${SERVER}`, {
      token: selene,
    });
    assert.equal(joined.body.position, 1);
    assert.equal(joined.body.priority, true);
    assert.equal(joined.body.fastPass?.productName, "Fast Pass Mois");
  });

  test("who may not join, and why", async () => {
    const cases: [string, string, string, number][] = [
      ["brennan@tarnwick.test", "brennan-dev-2026", `?serverId=${SERVER}`, 403],
      ["dorian@tarnwick.test", "dorian-dev-2026", `?serverId=${SERVER}`, 403],
      ["nouveau@tarnwick.test", "nouveau-dev-2026", `?serverId=${SERVER}`, 403],
      ["dorian@tarnwick.test", "dorian-dev-2026", "?serverId=srv_brumeval_events", 200],
      ["aline@tarnwick.test", "aline-dev-2026", "?serverId=srv_inconnu", 404],
      ["aline@tarnwick.test", "aline-dev-2026", "", 400],
    ];
    for (const [email, password, query, status] of cases) {
      const token = await t.signIn(email, password);
      const reply = await t.api("POST", `/queue/join${query}`, { token });
      assert.equal(reply.status, status, `${email} ${query}`);
      if (status !== 200)
        assert.ok(
          [reply.body.message].flat().every((m: unknown) => typeof m === "string" && m !== ""),
        );
    }
    const token = await t.signIn("aline@tarnwick.test", "aline-dev-2026");
    await t.dev("POST", `/servers/${SERVER}`, { online: false });
    assert.equal((await t.api("POST", `/queue/join?serverId=${SERVER}`, { token })).status, 409);
    await t.dev("POST", "/site/maintenance", { enabled: true });
    assert.equal((await t.api("POST", `/queue/join?serverId=${SERVER}`, { token })).status, 503);
  });

  test("the stream refuses a missing or unknown token", async () => {
    for (const url of [`${t.base}/api/queue/stream?serverId=${SERVER}`, streamUrl("inconnu")]) {
      const stream = await openEvents(url);
      assert.equal(stream.status, 401);
      stream.close();
    }
  });
});
