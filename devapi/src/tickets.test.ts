import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { beforeEach, describe, test } from "node:test";
import type { Ticket, TicketComment } from "../../ui/core/api/records.ts";
import { fixturesDir } from "./fixtures.ts";
import { fixtureBlob, openEvents, suiteServer } from "./testing.ts";

const PROJECT = "prj_tarnwick";
const t = suiteServer();
let token: string;
beforeEach(async () => {
  token = await t.signIn("aline@tarnwick.test", "aline-dev-2026");
});

async function createForm(
  fields: Record<string, string>,
  files: [string, string][] = [],
): Promise<FormData> {
  const form = new FormData();
  for (const [name, value] of Object.entries(fields)) form.append(name, value);
  for (const [name, type] of files) form.append("files", await fixtureBlob(name, type), name);
  return form;
}

async function download(file: string, as = token): Promise<Response> {
  const apiPath = `/tickets/files/${encodeURIComponent(file.split("/").pop() as string)}`;
  return fetch(`${t.base}/api${apiPath}`, { headers: { authorization: `Bearer ${as}` } });
}

describe("tickets", () => {
  test("create with a picture and a video, list it, read it, download the attachments", async () => {
    const form = await createForm(
      { type: "BUG", description: "La porte du garage ne s'ouvre plus.", title: "Garage" },
      [
        ["capture-voiture.png", "image/png"],
        ["extrait-bug.mp4", "video/mp4"],
      ],
    );
    const created = await t.api<Ticket>("POST", `/tickets?projectId=${PROJECT}`, {
      token,
      body: form,
    });
    assert.equal(created.status, 201);
    assert.equal(created.body.status, "OPEN");
    assert.equal(created.body.files.length, 2);
    for (const file of created.body.files)
      assert.match(file, /^\/uploads\/tickets\/upl_[0-9a-f]+\.(png|mp4)$/);

    const list = await t.api<Ticket[]>("GET", `/tickets/mine?projectId=${PROJECT}`, { token });
    assert.equal(list.body[0]?.id, created.body.id, "newest first");
    const detail = await t.api<Ticket>("GET", `/tickets/${created.body.id}?projectId=${PROJECT}`, {
      token,
    });
    assert.equal(detail.body.title, "Garage");

    const cases: [string, string, string][] = [
      [created.body.files[0] as string, "image/png", "capture-voiture.png"],
      [created.body.files[1] as string, "video/mp4", "extrait-bug.mp4"],
    ];
    for (const [file, type, original] of cases) {
      const res = await download(file);
      assert.equal(res.status, 200);
      assert.equal(res.headers.get("content-type"), type);
      assert.deepEqual(
        Buffer.from(await res.arrayBuffer()),
        await readFile(path.join(fixturesDir, "uploads", original)),
      );
    }
    const stranger = await t.signIn("dorian@tarnwick.test", "dorian-dev-2026");
    assert.equal(
      (await download(created.body.files[0] as string, stranger)).status,
      404,
      "another player cannot read it",
    );
    assert.equal(
      (await t.api("GET", `/tickets/${created.body.id}?projectId=${PROJECT}`, { token: stranger }))
        .status,
      404,
    );
  });

  test("creation refusals leave no ticket behind", async () => {
    const cases: [Record<string, string>, [string, string][], number][] = [
      [{ type: "INCONNU", description: "Une description assez longue." }, [], 400],
      [{ type: "BUG", description: "court" }, [], 400],
      [
        { type: "BUG", description: "Une description assez longue." },
        [["capture-voiture.png", "application/pdf"]],
        400,
      ],
      [
        { type: "BUG", description: "Une description assez longue." },
        Array.from({ length: 6 }, () => ["capture-voiture.png", "image/png"] as [string, string]),
        400,
      ],
    ];
    for (const [fields, files, status] of cases) {
      const reply = await t.api("POST", `/tickets?projectId=${PROJECT}`, {
        token,
        body: await createForm(fields, files),
      });
      assert.equal(reply.status, status, JSON.stringify(fields) + files.length);
      assert.ok(reply.body.message);
    }
    const json = await t.api("POST", `/tickets?projectId=${PROJECT}`, {
      token,
      body: { type: "BUG", description: "Une description assez longue." },
    });
    assert.equal(json.status, 415);
    assert.equal(
      (
        await t.api("POST", "/tickets?projectId=prj_inconnu", {
          token,
          body: await createForm({ type: "BUG", description: "Une description assez longue." }),
        })
      ).status,
      404,
    );
    assert.equal(
      (await t.api<Ticket[]>("GET", `/tickets/mine?projectId=${PROJECT}`, { token })).body.length,
      2,
    );
  });

  test("a staff reply and a status change arrive on the ticket stream", async () => {
    const id = "tkt_7f3a9c21b4e0";
    const stream = await openEvents(
      `${t.base}/api/tickets/${id}/events?projectId=${PROJECT}`,
      token,
    );
    assert.equal(stream.status, 200);

    const reply = await t.dev("POST", `/tickets/${id}/reply`, {
      content: "Pouvez-vous confirmer ?",
      files: ["reponse-staff.png"],
    });
    assert.equal(reply.status, 200);
    const comment = await stream.next((e) => e.event === "comment");
    const data = comment.data as TicketComment;
    assert.equal(data.content, "Pouvez-vous confirmer ?");
    assert.equal(data.ticketId, id);
    assert.equal(data.author?.role, "ADMIN");
    assert.equal(data.internal, false);
    assert.equal((await download(data.files[0] as string)).status, 200);

    await t.dev("POST", `/tickets/${id}/reply`, { content: "Note interne", internal: true });
    await t.dev("POST", `/tickets/${id}/status`, { status: "CLOSED" });
    const status = await stream.next((e) => e.event === "status" && e.data.status === "CLOSED");
    assert.ok(Date.parse(status.data.updatedAt));
    stream.close();

    const detail = await t.api<Ticket>("GET", `/tickets/${id}?projectId=${PROJECT}`, { token });
    assert.ok(
      detail.body.comments.every((c) => !c.internal),
      "the player never sees staff-internal comments",
    );
    assert.equal(detail.body.comments.at(-1)?.content, "Pouvez-vous confirmer ?");
    const staff = await t.signIn("selene@tarnwick.test", "selene-dev-2026");
    const staffView = await t.api<Ticket>("GET", `/tickets/${id}?projectId=${PROJECT}`, {
      token: staff,
    });
    assert.ok(staffView.body.comments.some((c) => c.internal));
  });

  test("the player's reply: multipart, streamed to others, refused once the ticket is closed", async () => {
    const id = "tkt_7f3a9c21b4e0";
    const staff = await t.signIn("selene@tarnwick.test", "selene-dev-2026");
    const staffStream = await openEvents(
      `${t.base}/api/tickets/${id}/events?projectId=${PROJECT}`,
      staff,
    );
    const sent = await t.api<TicketComment>("POST", `/tickets/${id}/comment?projectId=${PROJECT}`, {
      token,
      body: await createForm({ content: "  Merci beaucoup !  ", internal: "false" }),
    });
    assert.equal(sent.status, 201);
    assert.equal(sent.body.content, "Merci beaucoup !");
    assert.equal((await staffStream.next((e) => e.event === "comment")).data.id, sent.body.id);
    assert.equal(
      (await staffStream.next((e) => e.event === "status")).data.status,
      "OPEN",
      "a player's answer hands the ticket back to the staff",
    );
    staffStream.close();

    const cases: [string, Record<string, string>, number][] = [
      [id, { content: "   ", internal: "false" }, 400],
      [id, { content: "Je suis staff", internal: "true" }, 403],
      ["tkt_2c9d04e18a55", { content: "Encore là ?", internal: "false" }, 409],
      ["tkt_inconnu", { content: "Bonjour", internal: "false" }, 404],
    ];
    for (const [ticket, fields, status] of cases) {
      const reply = await t.api("POST", `/tickets/${ticket}/comment?projectId=${PROJECT}`, {
        token,
        body: await createForm(fields),
      });
      assert.equal(reply.status, status, `${ticket} ${JSON.stringify(fields)}`);
    }
  });

  test("attachment names cannot reach outside the uploads", async () => {
    for (const name of [
      "..%2F..%2Fetc%2Fpasswd",
      "%2Fetc%2Fpasswd",
      "capture-voiture.png%00.png",
      "inconnu.png",
    ]) {
      const res = await fetch(`${t.base}/api/tickets/files/${name}`, {
        headers: { authorization: `Bearer ${token}` },
      });
      assert.equal(res.status, 404, name);
    }
  });
});
