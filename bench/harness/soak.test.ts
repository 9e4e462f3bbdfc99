import assert from "node:assert/strict";
import { test } from "node:test";
import { HeapLog } from "./soak.ts";

test("the page's heap is the largest VM's size after its last full collection", () => {
  const log = new HeapLog();
  log.read([
    "[GC<0x7f01>: START M 9000kb => FullCollection, v=0kb (C:0 M:0 P0) (cpu:0) ...",
    "[GC<0x7f01>: finalize ... => 7000kb, p=1.2ms END]",
    "[GC<0x7f02>: START M 900kb => FullCollection, v=0kb ...",
    "[GC<0x7f02>: ... => 600kb, p=0.3ms END]",
  ]);
  assert.equal(log.liveKiB(), 7000);
  // An eden collection's end is not the live heap: only a full one's is.
  const lines = [
    ...Array(4).fill(""),
    "[GC<0x7f01>: START M 12000kb => EdenCollection, v=0kb ...",
    "[GC<0x7f01>: ... => 11000kb, p=0.2ms END]",
  ];
  log.read(lines);
  assert.equal(log.liveKiB(), 7000);
  // Lines are read on from where the last read stopped.
  log.read([
    ...lines,
    "[GC<0x7f01>: START M 8000kb => FullCollection, v=0kb ...",
    "[GC<0x7f01>: ... => 5200kb, p=1.0ms END]",
  ]);
  assert.equal(log.liveKiB(), 5200);
});

test("no full collection yet reads as unknown", () => {
  const log = new HeapLog();
  log.read(["tarnwick: rendering without compositing (llvmpipe)"]);
  assert.equal(log.liveKiB(), null);
});
