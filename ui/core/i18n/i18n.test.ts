import { afterEach, beforeAll, describe, expect, it } from "vitest";
import {
  buildResources,
  deepMerge,
  FIRST_SCREEN_NAMESPACES,
  firstScreenResources,
  LANGUAGES,
  loadCatalogue,
  NAMESPACES,
} from "./catalogues";
import {
  applyLanguage,
  currentLanguage,
  i18n,
  initI18n,
  LOCALE_STORAGE_KEY,
  startLanguage,
  t,
} from "./index";

/** The catalogue files as they lie on disk, before any namespace is filled in for them. */
const CATALOGUE_FILES = import.meta.glob("../../locales/*/*.json", {
  eager: true,
  import: "default",
});

beforeAll(async () => {
  await initI18n("fr");
  // Plural and fallback fixtures beside the real catalogues.
  i18n.addResourceBundle(
    "fr",
    "tickets",
    {
      fixture: {
        count_one: "{{count}} ticket",
        count_other: "{{count}} tickets",
        frOnly: "Seulement en français",
      },
    },
    true,
    false,
  );
  i18n.addResourceBundle(
    "en",
    "tickets",
    { fixture: { count_one: "{{count}} ticket (en)", count_other: "{{count}} tickets (en)" } },
    true,
    false,
  );
  i18n.addResourceBundle("fr", "common", { fixture: { hello: "Bonjour {{name}}" } }, true, false);
});

afterEach(() => void i18n.changeLanguage("fr"));

describe("catalogues", () => {
  it.each(LANGUAGES)(
    "has a catalogue file for each of the fourteen namespaces in %s, and no other",
    (lng) => {
      const found = new Set(
        Object.keys(CATALOGUE_FILES)
          .filter((path) => path.split("/").at(-2) === lng)
          .map((path) => path.split("/").at(-1)!.split(".")[0]),
      );
      expect(NAMESPACES).toHaveLength(14);
      expect([...found].sort()).toEqual([...NAMESPACES].sort());
      // An empty catalogue is as good as none.
      const resources = buildResources(CATALOGUE_FILES);
      for (const ns of NAMESPACES)
        expect(Object.keys(resources[lng]![ns]!), `${lng}/${ns}`).not.toHaveLength(0);
    },
  );

  it("serves the common words without a namespace", () => {
    expect(t("common:actions.cancel")).toBe("Annuler");
    void i18n.changeLanguage("en");
    expect(t("status.loading")).toBe("Loading…");
  });

  it("merges fragments into their namespace, whatever order files are found in", () => {
    const files = {
      "/l/fr/app.updater.json": { updater: { networkError: "réseau" }, shared: { b: "fragment" } },
      "/l/fr/app.json": {
        game: { notFoundTitle: "Nanos introuvable" },
        shared: { a: "base", b: "base" },
      },
      "/l/en/app.game.json": { game: { notFoundTitle: "Nanos World not found" } },
      "/l/fr/broken.json": "not a tree",
    };
    const resources = buildResources(files);
    expect(resources.fr!.app).toEqual({
      game: { notFoundTitle: "Nanos introuvable" },
      updater: { networkError: "réseau" },
      shared: { a: "base", b: "fragment" },
    });
    expect(resources.en!.app).toEqual({ game: { notFoundTitle: "Nanos World not found" } });
    expect(deepMerge({ a: { x: "1" } }, { a: "flat" })).toEqual({ a: "flat" });
  });

  it.each([
    { lng: "fr", count: 0, want: "0 ticket" },
    { lng: "fr", count: 1, want: "1 ticket" },
    { lng: "fr", count: 2, want: "2 tickets" },
    { lng: "fr", count: 1000000, want: "1000000 tickets" },
    { lng: "en", count: 0, want: "0 tickets (en)" },
    { lng: "en", count: 1, want: "1 ticket (en)" },
    { lng: "en", count: 1000000, want: "1000000 tickets (en)" },
  ])("plural $lng $count", async ({ lng, count, want }) => {
    await i18n.changeLanguage(lng);
    expect(t("tickets:fixture.count", { count })).toBe(want);
  });

  it("falls back to French, then to the key's path; inserts values unescaped", async () => {
    await i18n.changeLanguage("en");
    expect(t("tickets:fixture.frOnly")).toBe("Seulement en français");
    expect(t("tickets:fixture.nowhere")).toBe("fixture.nowhere");
    expect(t("fixture.hello", { name: "<b>Tom & Jerry</b>" })).toBe("Bonjour <b>Tom & Jerry</b>");
  });
});

describe("catalogues split by language and namespace", () => {
  it("bundles only the French texts of the first screen", () => {
    const bundled = firstScreenResources();
    expect(Object.keys(bundled)).toEqual(["fr"]);
    expect(Object.keys(bundled.fr!).sort()).toEqual([...FIRST_SCREEN_NAMESPACES].sort());
    expect(bundled.fr!.app).toEqual(buildResources(CATALOGUE_FILES).fr!.app);
  });

  it.each([
    ["en", "app"],
    ["en", "hub"],
    ["fr", "boutique"],
  ])("fetches %s/%s whole, fragments merged", async (lng, ns) => {
    await expect(loadCatalogue(lng, ns)).resolves.toEqual(
      buildResources(CATALOGUE_FILES)[lng]![ns],
    );
  });

  it("names what it cannot find", async () => {
    await expect(loadCatalogue("de", "hub")).rejects.toThrow("de/hub");
  });
});

describe("language rules", () => {
  it("starts from the stored language, else French", () => {
    expect(startLanguage()).toBe("fr");
    window.localStorage.setItem(LOCALE_STORAGE_KEY, "en");
    expect(startLanguage()).toBe("en");
    window.localStorage.setItem(LOCALE_STORAGE_KEY, "klingon");
    expect(startLanguage()).toBe("fr");
  });

  it("stores a language only when it changes; unknown or missing codes mean French", () => {
    applyLanguage("fr");
    expect(window.localStorage.getItem(LOCALE_STORAGE_KEY)).toBeNull();
    applyLanguage("en");
    expect([currentLanguage(), window.localStorage.getItem(LOCALE_STORAGE_KEY)]).toEqual([
      "en",
      "en",
    ]);
    applyLanguage(null);
    expect([currentLanguage(), window.localStorage.getItem(LOCALE_STORAGE_KEY)]).toEqual([
      "fr",
      "fr",
    ]);
    window.localStorage.removeItem(LOCALE_STORAGE_KEY);
    applyLanguage("de");
    expect(window.localStorage.getItem(LOCALE_STORAGE_KEY)).toBeNull();
  });
});

describe("bundled catalogues", () => {
  function paths(tree: unknown, prefix = ""): string[] {
    if (typeof tree !== "object" || tree === null) return [prefix];
    return Object.entries(tree).flatMap(([key, value]) =>
      paths(value, prefix ? `${prefix}.${key}` : key),
    );
  }

  it("give every key in both languages, and both plural forms of every counted text", async () => {
    const resources = buildResources(CATALOGUE_FILES);
    const problems: string[] = [];
    for (const ns of NAMESPACES) {
      const fr = new Set(paths(resources.fr![ns]).filter(Boolean));
      const en = new Set(paths(resources.en![ns]).filter(Boolean));
      for (const key of fr) if (!en.has(key)) problems.push(`${ns}:${key} has no English text`);
      for (const key of en) if (!fr.has(key)) problems.push(`${ns}:${key} has no French text`);
      for (const key of fr) {
        const counted = /^(.*)_(one|other)$/.exec(key);
        if (counted && !fr.has(`${counted[1]}_${counted[2] === "one" ? "other" : "one"}`))
          problems.push(`${ns}:${key} lacks its other plural form`);
      }
    }
    expect(problems).toEqual([]);
  });
});
