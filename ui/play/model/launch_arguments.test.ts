import { describe, expect, it } from "vitest";
import {
  buildLaunchArguments,
  encodeSteamArguments,
  fillTemplate,
  splitArguments,
  steamLaunchUrl,
} from "./launch_arguments";

describe("fillTemplate", () => {
  it.each([
    ["+connect {endpoint}", [["endpoint", "h:1"]], "+connect h:1"],
    ["{a}-{a}", [["a", "x"]], "x-x"],
    ["{missing} stays", [["a", "x"]], "{missing} stays"],
    // an inserted value is not protected from a later name
    [
      "{a}",
      [
        ["a", "{b}"],
        ["b", "late"],
      ],
      "late",
    ],
    [
      "{b}{a}",
      [
        ["b", "{a}"],
        ["a", "1"],
      ],
      "11",
    ],
  ] as const)("%j with %j", (template, values, expected) => {
    expect(fillTemplate(template, values)).toBe(expected);
  });
});

describe("splitArguments", () => {
  it.each([
    ["+connect 203.0.113.7:7777", ["+connect", "203.0.113.7:7777"]],
    ["  a   b\t\nc  ", ["a", "b", "c"]],
    ['"two words" x', ["two words", "x"]],
    ["'it \"is\"' y", ['it "is"', "y"]],
    ['"it\'s"', ["it's"]],
    ['a"b c"d', ["ab cd"]],
    ['""', []],
    ['"unclosed rest', ["unclosed rest"]],
    ["", []],
  ])("%j", (text, expected) => {
    expect(splitArguments(text)).toEqual(expected);
  });
});

describe("buildLaunchArguments", () => {
  it("gives the game exactly +connect and host:port, never the token or server id", () => {
    expect(
      buildLaunchArguments({
        host: "203.0.113.7",
        port: 7777,
        token: "secret-token",
        serverId: "srv-1",
      }),
    ).toEqual(["+connect", "203.0.113.7:7777"]);
  });
});

describe("Steam run address", () => {
  it.each([
    [["+connect", "203.0.113.7:7777"], "steam://run/1841660//+connect%20203.0.113.7:7777"],
    [["a=b", "c d"], "steam://run/1841660//a=b%20c%20d"],
    [[], "steam://run/1841660//"],
  ])("%j", (args, expected) => {
    expect(steamLaunchUrl(args)).toBe(expected);
  });

  it.each([
    ["é/&?#", "%C3%A9%2F%26%3F%23"],
    ["-_.!~*'()", "-_.!~*'()"],
    ["x:+=y", "x:+=y"],
    ["[::1]:7777", "%5B::1%5D:7777"],
  ])("encodes %j", (text, expected) => {
    expect(encodeSteamArguments(text)).toBe(expected);
  });
});
