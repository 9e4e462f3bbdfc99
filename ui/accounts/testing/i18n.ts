import i18next, { type i18n } from "i18next";
import { initReactI18next } from "react-i18next";

// The real catalogues of every language, deep-merged per namespace like the application does.
const files = import.meta.glob("../../locales/*/*.json", { eager: true, import: "default" }) as Record<
  string,
  Record<string, unknown>
>;

function merge(into: Record<string, unknown>, from: Record<string, unknown>) {
  for (const [key, value] of Object.entries(from)) {
    const current = into[key];
    if (value && typeof value === "object" && current && typeof current === "object") {
      merge(current as Record<string, unknown>, value as Record<string, unknown>);
    } else {
      into[key] = value;
    }
  }
}

export function catalogues() {
  const resources: Record<string, Record<string, Record<string, unknown>>> = {};
  for (const [path, content] of Object.entries(files)) {
    const match = /\/locales\/([^/]+)\/([^/.]+)(?:\.[^/]+)?\.json$/.exec(path);
    if (!match) continue;
    const [, lng, ns] = match;
    const bucket = ((resources[lng] ??= {})[ns] ??= {});
    merge(bucket, content);
  }
  return resources;
}

export async function testI18n(lng: "fr" | "en" = "fr"): Promise<i18n> {
  const instance = i18next.createInstance();
  await instance.use(initReactI18next).init({
    lng,
    fallbackLng: "fr",
    defaultNS: "common",
    resources: catalogues(),
    interpolation: { escapeValue: false },
  });
  return instance;
}
