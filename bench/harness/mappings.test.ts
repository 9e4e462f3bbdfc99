import assert from "node:assert/strict";
import { test } from "node:test";
import { addSmaps, compare, kindOf, total } from "./mappings.ts";

// Two mappings of one library (code and its written data), an unnamed one, a shared buffer.
const mapping = (header: string, rss: number, pss: number, dirty: number, anonymous: number) =>
  [
    header,
    "Size:                100 kB",
    `Rss:                 ${rss} kB`,
    `Pss:                 ${pss} kB`,
    `Pss_Dirty:           ${dirty} kB`,
    "Shared_Clean:          0 kB",
    "Shared_Dirty:          0 kB",
    `Private_Clean:       ${rss - dirty} kB`,
    `Private_Dirty:       ${dirty} kB`,
    `Anonymous:           ${anonymous} kB`,
    "VmFlags: rd ex mr mw me",
  ].join("\n");
const smaps = (libRss: number, libPss: number) =>
  [
    mapping(
      "7f00-7f10 r-xp 00000000 fe:00 42                 /usr/lib/libwebkit.so",
      libRss,
      libPss,
      0,
      0,
    ),
    mapping("7f10-7f20 rw-p 00010000 fe:00 42                 /usr/lib/libwebkit.so", 8, 8, 8, 8),
    mapping("7f20-7f30 rw-p 00000000 00:00 0 ", 50, 50, 50, 50),
    mapping(
      "7f30-7f40 rw-s 00000000 00:01 7                  /memfd:wayland (deleted)",
      4,
      2,
      4,
      0,
    ),
  ].join("\n");

test("a process's mappings are summed by path, the unnamed ones as anonymous", () => {
  const m = addSmaps(smaps(300, 100));
  assert.deepEqual([...m.keys()], ["/usr/lib/libwebkit.so", "[anon]", "/memfd:wayland (deleted)"]);
  assert.equal(m.get("/usr/lib/libwebkit.so")?.rssKiB, 308);
  assert.equal(m.get("/usr/lib/libwebkit.so")?.pssKiB, 108);
  assert.equal(m.get("/usr/lib/libwebkit.so")?.anonymousKiB, 8);
  assert.equal(m.get("[anon]")?.privateDirtyKiB, 50);
});

test("several processes add up in one snapshot", () => {
  const m = addSmaps(smaps(300, 100), addSmaps(smaps(200, 50)));
  assert.equal(m.get("/usr/lib/libwebkit.so")?.rssKiB, 516);
  assert.equal(m.get("[anon]")?.rssKiB, 100);
});

test("each path is told apart by what backs it", () => {
  for (const [name, kind] of [
    ["/usr/lib/libwebkit.so", "file"],
    ["/usr/share/fonts/x.ttf", "file"],
    ["[anon]", "anonymous"],
    ["[heap]", "anonymous"],
    ["/memfd:wayland (deleted)", "shared memory"],
    ["/dev/shm/pulse", "shared memory"],
    ["/SYSV00000000 (deleted)", "shared memory"],
  ] as const)
    assert.equal(kindOf(name), kind, name);
});

test("a comparison puts the largest PSS move first and sums the files apart", () => {
  // Other programs dropped the library: its PSS share rises while its Rss stays.
  const changes = compare(addSmaps(smaps(300, 100)), addSmaps(smaps(300, 250)));
  assert.equal(changes[0].name, "/usr/lib/libwebkit.so");
  const files = total(changes, "file");
  assert.equal(files.after.pssKiB - files.before.pssKiB, 150);
  assert.equal(files.after.rssKiB - files.before.rssKiB, 0);
  assert.equal(total(changes, "anonymous").after.rssKiB, 50);
});

test("a path found in only one snapshot counts as empty in the other", () => {
  const before = addSmaps(smaps(300, 100));
  const after = addSmaps(
    mapping("7f50-7f60 r--p 00000000 fe:00 9   /home/u/.cache/webkit/cache.db", 40, 40, 0, 0),
    addSmaps(smaps(300, 100)),
  );
  const added = compare(before, after).find((c) => c.name.endsWith("cache.db"));
  assert.equal(added?.before.rssKiB, 0);
  assert.equal(added?.after.rssKiB, 40);
});
