import { describe, expect, it } from "vitest";
import { mediaUrl } from "./media_url";

describe("mediaUrl", () => {
  it.each([
    { text: undefined, base: "https://api.tarnwick.test/api", want: null },
    { text: "", base: "https://api.tarnwick.test/api", want: null },
    {
      text: "HTTPS://cdn.test/A.png",
      base: "https://api.tarnwick.test/api",
      want: "HTTPS://cdn.test/A.png",
    },
    {
      text: "http://cdn.test/b.png",
      base: "https://api.tarnwick.test/api",
      want: "http://cdn.test/b.png",
    },
    {
      text: "uploads/a.png",
      base: "https://api.tarnwick.test/api",
      want: "https://api.tarnwick.test/uploads/a.png",
    },
    {
      text: "/uploads/a.png",
      base: "https://api.tarnwick.test/api/",
      want: "https://api.tarnwick.test/uploads/a.png",
    },
    {
      text: "uploads/a.png",
      base: "http://127.0.0.1:8787/api",
      want: "http://127.0.0.1:8787/uploads/a.png",
    },
  ])("$text against $base", ({ text, base, want }) => {
    expect(mediaUrl(text, base)).toBe(want);
  });
});
