import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { INTRO_FIRST_FRAME, INTRO_REMOVED, readyUnder, type Expected } from "./intro.ts";

const hub: Expected = { screen: "hub", name: "Aline", balance: "1250", project: "Tarnwick RP" };
const removed = (over: string, painted: string | number, at = 5200) => {
  const line = `[native code]: CONSOLE INFO tarnwick: intro removed at ${at} ms over ${over} painted at ${painted}`;
  return line.match(INTRO_REMOVED)!;
};

describe("the screen under the intro", () => {
  const cases: Array<[string, RegExpMatchArray, Expected, boolean, string[]]> = [
    ["sign-in painted", removed('{"screen":"sign-in"}', 900), { screen: "sign-in" }, true, []],
    [
      "the hub with its data, the balance written the French way",
      removed(
        '{"screen":"hub","name":"Aline","balance":"1\u202f250","project":"TARNWICK RP"}',
        2400,
      ),
      hub,
      true,
      [],
    ],
    [
      "the hub before its balance and project arrived",
      removed('{"screen":"hub","name":"Aline","balance":"0","project":"MORVANE RP"}', 2400),
      hub,
      false,
      ['balance "0"', 'project "MORVANE RP"'],
    ],
    [
      "the sign-in where the hub was due",
      removed('{"screen":"sign-in"}', 800),
      hub,
      false,
      ["sign-in instead of hub"],
    ],
    [
      "nothing painted",
      removed('{"screen":"none"}', "never"),
      { screen: "sign-in" },
      false,
      ["nothing painted under it"],
    ],
  ];
  for (const [name, line, expected, ready, missing] of cases) {
    it(name, () => {
      const result = readyUnder(line, expected);
      assert.equal(result.ready, ready);
      assert.deepEqual(result.missing, missing);
    });
  }

  it("reads the first-frame line as Chromium's log writes it", () => {
    const line = `[1:1:0101/181100.123:INFO:CONSOLE(1)] "tarnwick: intro first frame at 412 ms (frame callback)", source: http://127.0.0.1:4000/assets/index.js (1)`;
    const m = line.match(INTRO_FIRST_FRAME)!;
    assert.deepEqual([m[1], m[2]], ["412", "frame callback"]);
  });
});
