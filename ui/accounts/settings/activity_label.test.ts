import { describe, expect, it } from "vitest";
import i18next from "i18next";
import frActivity from "@/locales/fr/activity.json";
import enActivity from "@/locales/en/activity.json";
import { activityLabel, NAMED_ACTIVITY_CODES } from "./activity_label";

async function translator(lng: "fr" | "en") {
  const i18n = i18next.createInstance();
  await i18n.init({
    lng,
    fallbackLng: "fr",
    resources: { fr: { activity: frActivity }, en: { activity: enActivity } },
    interpolation: { escapeValue: false },
  });
  return (key: string) => i18n.t(key);
}

describe("activity label", () => {
  it.each([
    ["fr", "WHITELIST_ACCEPTED", "Whitelist acceptée"],
    ["en", "WHITELIST_ACCEPTED", "Whitelist accepted"],
    ["fr", "  USER_BANNED ", "Bannissement appliqué"],
    ["fr", "shop.cart-cleared", "Shop Cart Cleared"],
    ["en", "SHOP_CART_CLEARED", "Shop Cart Cleared"],
    ["fr", "whitelist_accepted", "Whitelist Accepted"], // the table is looked up as written
    ["fr", "a__b  c..d", "A B C D"],
    ["fr", "", "Événement"],
    ["en", "   ", "Event"],
    ["fr", null, "Événement"],
    ["fr", undefined, "Événement"],
    ["fr", "._-", "Événement"],
  ] as const)("%s %j → %j", async (lng, code, label) => {
    expect(activityLabel(code, await translator(lng))).toBe(label);
  });

  it("has a text in both languages for every named code", async () => {
    for (const lng of ["fr", "en"] as const) {
      const t = await translator(lng);
      for (const code of NAMED_ACTIVITY_CODES) {
        expect(activityLabel(code, t)).not.toMatch(/^events\./);
      }
    }
  });
});
