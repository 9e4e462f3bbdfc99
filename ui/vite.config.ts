/// <reference types="vitest/config" />
import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";

const uiRoot = fileURLToPath(new URL(".", import.meta.url));
const assetsRoot = fileURLToPath(new URL("../assets", import.meta.url));

// The packed interface is served from tarnwick-app://main/ (or https://tarnwick-app.localhost/ on
// WebView2); relative asset URLs work from both and from a plain static server in the journeys.
export default defineConfig({
  root: uiRoot,
  base: "./",
  plugins: [react()],
  resolve: {
    alias: [
      { find: /^@assets\//, replacement: `${assetsRoot}/` },
      { find: /^@\//, replacement: `${uiRoot}/` },
    ],
  },
  server: {
    host: "127.0.0.1",
    fs: { allow: [uiRoot, assetsRoot] },
  },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
    assetsInlineLimit: 0,
    // One packed bundle read from memory by the host: chunk size is no download cost here.
    chunkSizeWarningLimit: 4096,
    // A module preload is for what runs at once. A lazy feature's chunk is imported at idle, long
    // after the page's load event, so preloading its imports only has WebKit warn that they were
    // not used in time; its import() fetches them itself. Its styles still come with it.
    modulePreload: {
      resolveDependencies: (_file, deps, { hostType }) =>
        hostType === "html" ? deps : deps.filter((dep) => dep.endsWith(".css")),
    },
  },
  test: {
    environment: "jsdom",
    globals: false,
    setupFiles: ["./core/testing/setup.ts"],
    testTimeout: 20000,
    include: ["**/*.test.{ts,tsx}"],
    exclude: ["node_modules/**", "dist/**"],
    css: { modules: { classNameStrategy: "non-scoped" } },
    env: {
      VITE_API_BASE_URL: "http://api.test/api",
      VITE_SITE_URL: "http://site.test",
      VITE_BRIDGE: "browser",
    },
  },
});
