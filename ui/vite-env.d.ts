/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** Web API origin followed by "/api". */
  readonly VITE_API_BASE_URL?: string;
  /** Community web site origin, for pages opened in the system browser. */
  readonly VITE_SITE_URL?: string;
  /** "native" in the product bundle, "browser" for the Chromium stand-in. */
  readonly VITE_BRIDGE?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
