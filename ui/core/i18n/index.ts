import i18next, { type i18n as I18n } from "i18next";
import { initReactI18next } from "react-i18next";
import { bundledResources, LANGUAGES, NAMESPACES, type Language } from "./catalogues";

export { NAMESPACES, LANGUAGES, type Language, type Namespace } from "./catalogues";

/** The UI preference storage key; this module is its only writer. */
export const LOCALE_STORAGE_KEY = "tarnwick.locale";

function isLanguage(code: unknown): code is Language {
  return typeof code === "string" && (LANGUAGES as readonly string[]).includes(code);
}

function readStored(): string | null {
  try {
    return window.localStorage.getItem(LOCALE_STORAGE_KEY);
  } catch {
    return null;
  }
}

/** The language to start in: the stored one when it is one we speak, else French. */
export function startLanguage(): Language {
  const stored = readStored();
  return isLanguage(stored) ? stored : "fr";
}

export const i18n: I18n = i18next.createInstance();

/** Sets up the catalogues synchronously, so the first view is drawn in the right language. */
export function initI18n(language: Language = startLanguage()): I18n {
  if (i18n.isInitialized) {
    void i18n.changeLanguage(language);
    return i18n;
  }
  void i18n.use(initReactI18next).init({
    resources: bundledResources(),
    lng: language,
    fallbackLng: "fr",
    supportedLngs: [...LANGUAGES],
    ns: [...NAMESPACES],
    defaultNS: "common",
    fallbackNS: false,
    // Views render texts as plain text (React escapes), so values go in as they are.
    interpolation: { escapeValue: false },
    returnNull: false,
    initAsync: false,
    react: { useSuspense: false },
  });
  // Screen readers pick their voice from the page's language.
  const markPage = (lng: string) => {
    if (typeof document !== "undefined") document.documentElement.lang = lng;
  };
  markPage(i18n.language);
  i18n.on("languageChanged", markPage);
  return i18n;
}

export function currentLanguage(): Language {
  return isLanguage(i18n.language) ? i18n.language : "fr";
}

/**
 * Makes a language current and remembers it for the next start. Nothing happens, and nothing is
 * stored, when it is current already. A code we do not speak counts as French, like a missing one.
 */
export function applyLanguage(code: string | null | undefined): void {
  const language: Language = isLanguage(code) ? code : "fr";
  if (!i18n.isInitialized) initI18n(startLanguage());
  if (language === currentLanguage() && i18n.language === language) return;
  void i18n.changeLanguage(language);
  try {
    window.localStorage.setItem(LOCALE_STORAGE_KEY, language);
  } catch {
    // Preference storage unavailable: the language still applies for this run.
  }
}

/** Translate outside React (stores, toasts raised by non-view code). */
export function t(key: string, values?: Record<string, unknown>): string {
  return String(i18n.t(key, values as never));
}
