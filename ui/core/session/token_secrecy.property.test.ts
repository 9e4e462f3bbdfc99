import * as fc from "fast-check";
import { http, HttpResponse } from "msw";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { initI18n } from "../i18n";
import { userRecord } from "../testing/fixtures";
import { API, server } from "../testing/server";
import { resetSession, useSession } from "./store";

const token = fc.string({
  unit: fc.constantFrom(..."ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_."),
  minLength: 24,
  maxLength: 120,
});
const outcome = fc.constantFrom(200, 401, 403, 500, "offline" as const);

// Everything any console method was given, as text: messages, objects, errors with their stacks.
function watchConsole(): () => string {
  const seen: unknown[] = [];
  for (const method of ["log", "info", "warn", "error", "debug", "trace"] as const)
    vi.spyOn(console, method).mockImplementation((...args: unknown[]) => void seen.push(...args));
  return () =>
    seen
      .map((a) =>
        a instanceof Error
          ? `${a.message} ${a.stack ?? ""} ${String(a.cause ?? "")}`
          : typeof a === "string"
            ? a
            : (JSON.stringify(a) ?? String(a)),
      )
      .join("\n");
}

beforeAll(() => initI18n("fr"));
afterEach(() => vi.restoreAllMocks());

describe("the session token in console messages", () => {
  it("never appears, whatever the token and whatever the server answers", async () => {
    await fc.assert(
      fc.asyncProperty(token, outcome, outcome, async (secret, atLogin, atStart) => {
        resetSession();
        const logged = watchConsole();
        const reply = (status: typeof atLogin, body: () => object) =>
          status === "offline"
            ? HttpResponse.error()
            : HttpResponse.json(
                (status === 200 ? body() : { message: "no" }) as Record<string, string>,
                { status },
              );
        server.use(
          http.post(`${API}/auth/login`, () =>
            reply(atLogin, () => ({ token: secret, user: userRecord() })),
          ),
          http.get(`${API}/auth/me`, () => reply(atStart, () => userRecord())),
        );
        await useSession
          .getState()
          .login("a@b.test", "pw")
          .catch(() => {});
        // A later start with the stored token, then the sign-out.
        resetSession();
        await window.api.store.set("authToken", secret);
        await useSession.getState().initialize();
        await useSession
          .getState()
          .refreshUser()
          .catch(() => {});
        await useSession.getState().logout();
        expect(logged()).not.toContain(secret);
        vi.restoreAllMocks();
      }),
      { numRuns: 40 },
    );
  });
});
