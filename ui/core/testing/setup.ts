import "@testing-library/jest-dom/vitest";
import { cleanup, configure } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach } from "vitest";
import { installApi } from "../bridge";
import { i18n, initI18n, LANGUAGES, NAMESPACES } from "../i18n";
import { createBrowserTransport } from "../bridge/browser_transport";
import { server } from "./server";

// Waits are for conditions; on a loaded two-core machine a render can take longer than the
// library's one-second default, so the bound is generous (a passing wait returns at once).
configure({ asyncUtilTimeout: 5000 });

// MSW 3 names the unhandled-request strategy `onUnhandledFrame`.
beforeAll(() => server.listen({ onUnhandledFrame: "error" }));
afterAll(() => server.close());

// Every test starts with empty preference storage and a fresh stand-in host, as a new machine would.
// Suites that run in the node environment (builds, file checks) have no page to prepare.
const hasPage = typeof window !== "undefined";

// Every catalogue in both languages up front, so a view under test never waits for a chunk.
beforeAll(async () => {
  if (!hasPage) return;
  await initI18n("fr");
  await i18n.loadNamespaces([...NAMESPACES]);
  await i18n.loadLanguages([...LANGUAGES]);
});

beforeEach(() => {
  if (!hasPage) return;
  window.localStorage.clear();
  if (i18n.language !== "fr") void i18n.changeLanguage("fr");
  const standIn = createBrowserTransport();
  window.__tarnwickStandIn = standIn.controls;
  installApi(standIn);
});

afterEach(() => {
  if (hasPage) cleanup();
  server.resetHandlers();
});
