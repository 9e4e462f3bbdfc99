import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { describe, test } from "node:test";
import { MIME_BY_EXTENSION, mimeTypeFor } from "./mime.ts";

const HOST_TABLE = path.resolve(import.meta.dirname, "../../src/serving/interface_server.cpp");

describe("media types", () => {
  test("every type the launcher's interface server gives is given the same here", async () => {
    const source = await readFile(HOST_TABLE, "utf8");
    const pairs = [...source.matchAll(/\{"(\w+)", "([^"]+)"\}/g)].map((m) => [m[1], m[2]]);
    assert.ok(pairs.length > 10, `no type table found in ${HOST_TABLE}`);
    for (const [extension, type] of pairs)
      assert.equal(MIME_BY_EXTENSION[extension!], type, extension);
  });

  test("by the name's last extension, in any case; anything else is plain bytes", () => {
    const cases: [string, string][] = [
      ["assets/index-3f2a.js", "text/javascript; charset=utf-8"],
      ["capture.PNG", "image/png"],
      ["clip.mov", "video/quicktime"],
      ["archive.tar.gz", "application/octet-stream"],
      ["dir.v2/file", "application/octet-stream"],
      ["noext", "application/octet-stream"],
    ];
    for (const [name, type] of cases) assert.equal(mimeTypeFor(name), type, name);
  });
});
