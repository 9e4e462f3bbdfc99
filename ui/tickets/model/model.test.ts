import { describe, expect, it } from "vitest";
import type { Ticket, TicketComment } from "@/core/api/records";
import {
  attachmentApiPath,
  attachmentKind,
  attachmentMimeType,
  attachmentOpenAddress,
} from "./attachment_path";
import { replaceReplyFiles, takeFiles } from "./attachment_rules";
import { fileSizeText } from "./file_size";
import {
  isTicketEvent,
  mergeCommentEvent,
  mergeStatusEvent,
  mergeTicketEvent,
} from "./ticket_merge";
import {
  authorLabel,
  hasNewReply,
  isCompact,
  shortTicketId,
  statusLook,
} from "./ticket_presentation";

const MIB = 1024 * 1024;
const file = (name: string, type: string, size = 1000) => ({ name, type, size });

describe("taking attachments", () => {
  it("keeps the first five of seven images without a message", () => {
    const batch = Array.from({ length: 7 }, (_, i) => file(`p${i}.png`, "image/png"));
    const { files, error } = takeFiles([], batch);
    expect(files.map((f) => f.name)).toEqual(["p0.png", "p1.png", "p2.png", "p3.png", "p4.png"]);
    expect(error).toBeNull();
  });

  it.each([
    [
      "a PDF beside a PNG",
      [file("doc.pdf", "application/pdf"), file("a.png", "image/png")],
      ["a.png"],
      { key: "tickets:create.errors.unsupportedType", params: { name: "doc.pdf" } },
    ],
    [
      "a 12 MiB PNG",
      [file("big.png", "image/png", 12 * MIB)],
      [],
      { key: "tickets:create.errors.fileTooLarge", params: { maxMb: 10, name: "big.png" } },
    ],
    ["a 12 MiB MP4", [file("clip.mp4", "video/mp4", 12 * MIB)], ["clip.mp4"], null],
    ["an image of exactly 10 MiB", [file("edge.jpg", "image/jpeg", 10 * MIB)], ["edge.jpg"], null],
    ["a QuickTime video", [file("m.mov", "video/quicktime")], ["m.mov"], null],
    [
      "two rejections: the last one speaks",
      [file("a.txt", "text/plain"), file("b.gif", "image/gif", 11 * MIB)],
      [],
      { key: "tickets:create.errors.fileTooLarge", params: { maxMb: 10, name: "b.gif" } },
    ],
  ])("%s", (_label, batch, kept, error) => {
    const result = takeFiles([], batch);
    expect(result.files.map((f) => f.name)).toEqual(kept);
    expect(result.error).toEqual(error);
  });

  it("appends to the files already chosen, still keeping five", () => {
    const chosen = [
      file("1.png", "image/png"),
      file("2.png", "image/png"),
      file("3.png", "image/png"),
      file("4.png", "image/png"),
    ];
    const { files } = takeFiles(chosen, [
      file("5.webp", "image/webp"),
      file("6.webm", "video/webm"),
    ]);
    expect(files.map((f) => f.name)).toEqual(["1.png", "2.png", "3.png", "4.png", "5.webp"]);
  });

  it("the reply composer's pick keeps five, after the same checks as a new ticket's", () => {
    const picked = [
      file("big.png", "image/png", 10 * MIB + 1),
      ...Array.from({ length: 6 }, (_, i) => file(`${i}.png`, "image/png")),
    ];
    const { files, error } = replaceReplyFiles(picked);
    expect(files.map((f) => f.name)).toEqual(["0.png", "1.png", "2.png", "3.png", "4.png"]);
    expect(error).toEqual({
      key: "tickets:create.errors.fileTooLarge",
      params: { maxMb: 10, name: "big.png" },
    });
  });
});

describe("file size text", () => {
  it.each([
    [1_048_576, { key: "tickets:units.kb", size: "1024" }],
    [1_048_577, { key: "tickets:units.mb", size: "1.0" }],
    [1_536, { key: "tickets:units.kb", size: "2" }],
    [12 * MIB + MIB / 4, { key: "tickets:units.mb", size: "12.3" }],
  ])("%d bytes", (bytes, expected) => {
    expect(fileSizeText(bytes)).toEqual(expected);
  });
});

describe("attachment paths", () => {
  it.each([
    ["/uploads/tickets/abc/shot 1.png", "/tickets/files/shot%201.png"],
    ["https://cdn.example.test/uploads/tickets/x.png?v=2", "/tickets/files/x.png"],
    // A URL's path is already percent-encoded: its name is encoded once, not twice.
    ["https://cdn.example.test/uploads/tickets/x%20y.png", "/tickets/files/x%20y.png"],
    ["https://cdn.example.test/uploads/tickets/x y.png", "/tickets/files/x%20y.png"],
    ["https://cdn.example.test/uploads/tickets/100%25.png", "/tickets/files/100%25.png"],
    ["/api/uploads/avatars/me.png", "/uploads/avatars/me.png"],
    ["/api/other/file.png", "/api/other/file.png"],
    ["/uploads/tickets/", "/uploads/tickets/"],
    ["files/raw.bin", "files/raw.bin"],
  ])("%s is read from %s", (attachment, expected) => {
    expect(attachmentApiPath(attachment)).toBe(expected);
  });

  it.each([
    ["https://cdn.example.test/a.png", "https://cdn.example.test/a.png"],
    ["blob:tarnwick-app://main/1234", "blob:tarnwick-app://main/1234"],
    ["/uploads/a.png", "http://127.0.0.1:8787/api/uploads/a.png"],
    ["uploads/a.png", "http://127.0.0.1:8787/api/uploads/a.png"],
  ])("%s opens at %s", (attachment, expected) => {
    expect(attachmentOpenAddress(attachment, "http://127.0.0.1:8787/api/")).toBe(expected);
  });

  it.each([
    ["/x/SHOT.PNG?size=2", "image", "image/png"],
    ["a.jpg", "image", "image/jpeg"],
    ["clip.MoV", "video", "video/quicktime"],
    ["/docs/report.pdf", "other", "application/octet-stream"],
    ["/noextension", "other", "application/octet-stream"],
  ])("%s is %s, read as %s", (attachment, kind, type) => {
    expect(attachmentKind(attachment)).toBe(kind);
    expect(attachmentMimeType(attachment)).toBe(type);
  });
});

const comment = (over: Partial<TicketComment>): TicketComment =>
  ({
    id: "c1",
    ticketId: "t1",
    authorId: "u1",
    content: "hello",
    files: [],
    internal: false,
    createdAt: "2026-01-01T10:00:00Z",
    ...over,
  }) as TicketComment;
const ticket = (comments: TicketComment[], over: Partial<Ticket> = {}): Ticket =>
  ({
    id: "t1abcdef",
    type: "BUG",
    status: "OPEN",
    description: "d",
    files: [],
    comments,
    createdAt: "2026-01-01T09:00:00Z",
    ...over,
  }) as Ticket;

describe("merging live events", () => {
  it("ignores a comment already present, and data that is not an object", () => {
    const cached = ticket([comment({ id: "c1" })]);
    expect(mergeCommentEvent(cached, comment({ id: "c1", content: "changed" }))).toBe(cached);
    expect(mergeCommentEvent(cached, "garbage")).toBe(cached);
    expect(mergeCommentEvent(undefined, comment({}))).toBeUndefined();
  });

  it("replaces the matching unconfirmed comment and appends at the end", () => {
    const cached = ticket([
      comment({ id: "optimistic-1", content: "hi", authorId: "me" }),
      comment({ id: "optimistic-2", content: "other", authorId: "me" }),
      comment({ id: "c9", content: "staff", authorId: "staff" }),
    ]);
    const merged = mergeCommentEvent(cached, comment({ id: "c10", content: "hi", authorId: "me" }));
    expect(merged?.comments.map((c) => c.id)).toEqual(["optimistic-2", "c9", "c10"]);
  });

  it("keeps an unconfirmed comment that differs in its internal flag", () => {
    const cached = ticket([
      comment({ id: "optimistic-1", content: "hi", authorId: "me", internal: false }),
    ]);
    const merged = mergeCommentEvent(
      cached,
      comment({ id: "c2", content: "hi", authorId: "me", internal: true }),
    );
    expect(merged?.comments.map((c) => c.id)).toEqual(["optimistic-1", "c2"]);
  });

  it.each([
    [{ status: "" }, "OPEN", "old"],
    [{ status: "REFUSED" }, "REFUSED", "old"],
    [{ status: "CLOSED", updatedAt: "new" }, "CLOSED", "new"],
  ])("status event %j", (data, status, updatedAt) => {
    const merged = mergeStatusEvent(ticket([], { updatedAt: "old" }), data);
    expect(merged?.status).toBe(status);
    expect(merged?.updatedAt).toBe(updatedAt);
  });
});

describe("the live stream's unknown and malformed events", () => {
  it.each(["toString", "constructor", "__proto__", "hasOwnProperty", "valueOf", "message"])(
    "an event named %s is not one the view knows and changes nothing",
    (name) => {
      const cached = ticket([comment({ id: "c1" })]);
      expect(isTicketEvent(name)).toBe(false);
      expect(mergeTicketEvent(name, cached, { status: "CLOSED" })).toBe(cached);
    },
  );

  it.each([
    ["without an id", { id: undefined }],
    ["with an empty id", { id: "" }],
    ["with an id that is not text", { id: 7 }],
    ["without its text", { content: undefined }],
    ["without an author", { authorId: null }],
    ["without its time", { createdAt: undefined }],
    ["with files that are not paths", { files: [{ path: "x" }] }],
  ])("a comment %s is ignored, and later comments still merge", (_name, broken) => {
    const cached = ticket([comment({ id: "optimistic-1", authorId: "me", content: "hi" })]);
    const afterBroken = mergeTicketEvent("comment", cached, { ...comment({}), ...broken });
    expect(afterBroken).toBe(cached);
    const merged = mergeTicketEvent(
      "comment",
      afterBroken,
      comment({ id: "c2", authorId: "me", content: "hi" }),
    );
    expect(merged?.comments.map((c) => c.id)).toEqual(["c2"]);
  });

  it("folds the two known events", () => {
    const cached = ticket([]);
    expect(mergeTicketEvent("status", cached, { status: "CLOSED" })?.status).toBe("CLOSED");
    expect(mergeTicketEvent("comment", cached, comment({ id: "c3" }))?.comments).toHaveLength(1);
  });
});

describe("presentation", () => {
  it("shows the last six characters of the id in capitals", () => {
    expect(shortTicketId("65f1c2ab9d3e4f")).toBe("#9D3E4F");
  });

  it.each([
    ["OPEN", "tickets:status.open", "#EB6700"],
    ["REFUSED", "tickets:status.refused", "#ef4444"],
    ["ARCHIVED", null, "#EB6700"],
  ])("status %s", (status, badgeKey, color) => {
    expect(statusLook(status)).toMatchObject({ badgeKey, color });
  });

  it.each([
    [[], false],
    [[comment({ authorId: "me" })], false],
    [[comment({ authorId: "me" }), comment({ authorId: "staff" })], true],
  ])("new badge for %#", (comments, expected) => {
    expect(hasNewReply({ comments }, "me")).toBe(expected);
  });

  it.each([
    [comment({ authorId: "me" }), { kind: "you" }],
    [
      comment({ authorId: "s", author: { id: "s", username: "Lyra", role: "MODERATOR" } }),
      { kind: "name", text: "[MODERATOR] Lyra" },
    ],
    [
      comment({ authorId: "p", author: { id: "p", username: "Jo", role: "PLAYER" } }),
      { kind: "name", text: "Jo" },
    ],
    [comment({ authorId: "x" }), { kind: "staff" }],
  ])("author label %#", (c, expected) => {
    expect(authorLabel(c, "me")).toEqual(expected);
  });

  it("a follow-up by the same author is compact; the first comment never is", () => {
    const comments = [
      comment({ authorId: "a" }),
      comment({ authorId: "a" }),
      comment({ authorId: "b" }),
    ];
    expect(comments.map((_, i) => isCompact(comments, i))).toEqual([false, true, false]);
  });
});
