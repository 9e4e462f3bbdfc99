import i18next, { type BackendModule, type i18n as I18n } from "i18next";
import { initReactI18next } from "react-i18next";
import {
  FIRST_SCREEN_NAMESPACES,
  firstScreenResources,
  LANGUAGES,
  loadCatalogue,
  type Language,
  type Namespace,
} from "./catalogues";

export {
  FIRST_SCREEN_NAMESPACES,
  NAMESPACES,
  LANGUAGES,
  type Language,
  type Namespace,
} from "./catalogues";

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

/** Fetches the catalogues the bundle does not hold, each from its own chunk. */
const catalogueChunks: BackendModule = {
  type: "backend",
  init() {},
  read(lng, ns, done) {
    loadCatalogue(lng, ns).then(
      (tree) => done(null, tree),
      (error: unknown) => done(error as Error, false),
    );
  },
};

/**
 * Sets up the catalogues. In French the first screen's texts are bundled and this is done on
 * return; in English the returned promise settles once they have been fetched, so the first view
 * is drawn in the right language either way.
 */
export function initI18n(language: Language = startLanguage()): Promise<unknown> {
  if (i18n.isInitialized) return i18n.changeLanguage(language);
  const ready = i18n
    .use(catalogueChunks)
    .use(initReactI18next)
    .init({
      resources: firstScreenResources(),
      partialBundledLanguages: true,
      lng: language,
      fallbackLng: "fr",
      supportedLngs: [...LANGUAGES],
      ns: [...FIRST_SCREEN_NAMESPACES],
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
  return ready;
}

/**
 * Fetches a lazy feature's namespaces in the current language (and French behind it); a later
 * change of language fetches them too before it shows, so no key is ever drawn untranslated.
 */
export async function loadNamespaces(namespaces: readonly Namespace[]): Promise<void> {
  await i18n.loadNamespaces([...namespaces]);
  // i18next settles even when a fetch failed; a view must not be drawn with bare keys.
  const missing = namespaces.filter((ns) => !i18n.hasResourceBundle(currentLanguage(), ns));
  if (missing.length > 0) throw new Error(`catalogues not loaded: ${missing.join(", ")}`);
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
  if (!i18n.isInitialized) void initI18n(startLanguage());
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
