import { delay, http, HttpResponse } from "msw";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { API, server } from "../testing/server";
import { api, ApiError, buildUrl, setAuthToken, setSessionExpiryHooks } from "./client";

function recordHeaders() {
  const seen: Headers[] = [];
  server.use(
    http.all(`${API}/*`, ({ request }) => {
      seen.push(request.headers);
      return HttpResponse.json({ ok: true });
    }),
  );
  return seen;
}

describe("Web API client", () => {
  let reload: ReturnType<typeof vi.fn<() => void>>;
  beforeEach(() => {
    reload = vi.fn<() => void>();
    setSessionExpiryHooks({
      deleteStoredToken: () => window.api.store.delete("authToken"),
      reload,
    });
  });
  afterEach(() => {
    setSessionExpiryHooks(null);
    setAuthToken(null);
  });

  it("sends to the build's API base, with the query's empty values left out", async () => {
    const seen: string[] = [];
    server.use(
      http.get(`${API}/tickets/mine`, ({ request }) => {
        seen.push(request.url);
        return HttpResponse.json([]);
      }),
    );
    await api.get("/tickets/mine", { query: { projectId: "p 1&2", after: null, page: undefined } });
    expect(seen).toEqual([`${API}/tickets/mine?projectId=p%201%262`]);
    // A base written with a closing slash gives no double slash.
    expect(buildUrl("/site/state", undefined, "http://host.test/api/")).toBe(
      "http://host.test/api/site/state",
    );
  });

  it("sends X-Lang only once a language is stored, read afresh each time", async () => {
    const seen = recordHeaders();
    await api.get("/site/state");
    window.localStorage.setItem("tarnwick.locale", "en");
    await api.get("/site/state");
    window.localStorage.setItem("tarnwick.locale", "fr");
    await api.get("/site/state");
    expect(seen.map((headers) => headers.get("x-lang"))).toEqual([null, "en", "fr"]);
  });

  it("carries the bearer token the Session store set, and none once cleared", async () => {
    const seen = recordHeaders();
    setAuthToken("tok-1");
    await api.post("/auth/heartbeat", { launcherVersion: "1.0.51" });
    setAuthToken(null);
    await api.get("/site/state");
    expect(seen.map((headers) => headers.get("authorization"))).toEqual(["Bearer tok-1", null]);
  });

  it("encodes JSON, multipart, query parameters and raw-byte replies", async () => {
    let json: unknown;
    let form: FormData | undefined;
    let url = "";
    server.use(
      http.post(`${API}/tickets`, async ({ request }) => {
        form = await request.formData();
        return HttpResponse.json({ id: "t1" }, { status: 201 });
      }),
      http.patch(`${API}/auth/me/locale`, async ({ request }) => {
        json = await request.json();
        return new HttpResponse(null, { status: 204 });
      }),
      http.get(`${API}/shop/players/search`, ({ request }) => {
        url = request.url;
        return HttpResponse.json([]);
      }),
      http.get(`${API}/tickets/files/a.bin`, () =>
        HttpResponse.arrayBuffer(new Uint8Array([1, 2, 255]).buffer),
      ),
    );
    const body = new FormData();
    body.set("subject", "Hé");
    const created = await api.post<{ id: string }>("/tickets", body, { timeoutMs: 120000 });
    expect(created).toEqual({ status: 201, data: { id: "t1" } });
    expect(form?.get("subject")).toBe("Hé");
    expect((await api.patch("/auth/me/locale", { locale: "en" })).data).toBeNull();
    expect(json).toEqual({ locale: "en" });
    await api.get("/shop/players/search", { query: { q: "a b&c", none: undefined } });
    expect(new URL(url).search).toBe("?q=a%20b%26c");
    const bytes = await api.get<ArrayBuffer>("/tickets/files/a.bin", { responseKind: "bytes" });
    expect([...new Uint8Array(bytes.data)]).toEqual([1, 2, 255]);
  });

  it("fails with the status and body, or with the transport's text", async () => {
    server.use(
      http.get(`${API}/site/state`, () =>
        HttpResponse.json({ message: "Maintenance" }, { status: 503 }),
      ),
      http.get(`${API}/servers/status`, () => HttpResponse.error()),
      http.get(`${API}/rules`, async () => {
        await delay("infinite");
        return HttpResponse.json({});
      }),
    );
    const answered = await api.get("/site/state").catch((error: unknown) => error);
    expect(answered).toBeInstanceOf(ApiError);
    expect(answered).toMatchObject({ status: 503, body: { message: "Maintenance" } });
    const unreachable = await api.get("/servers/status").catch((error: unknown) => error);
    expect(unreachable).toMatchObject({ status: undefined });
    const slow = await api.get("/rules", { timeoutMs: 10 }).catch((error: unknown) => error);
    expect(slow).toMatchObject({ status: undefined, message: expect.stringMatching(/timed out/) });
  });

  it.each([
    { path: "/notifications", expires: true },
    { path: "/auth/login", expires: false },
    { path: "/auth/me", expires: false },
  ])("401 from $path: session expires = $expires", async ({ path, expires }) => {
    server.use(
      http.all(`${API}${path}`, () =>
        HttpResponse.json({ message: "Unauthorized" }, { status: 401 }),
      ),
    );
    await window.api.store.set("authToken", "old");
    setAuthToken("old");
    const failure = await api.get(path).catch((error: unknown) => error);
    expect(failure).toMatchObject({ status: 401, body: { message: "Unauthorized" } });
    expect(await window.api.store.get("authToken")).toBe(expires ? undefined : "old");
    expect(reload).toHaveBeenCalledTimes(expires ? 1 : 0);
    const seen = recordHeaders();
    await api.get("/site/state");
    expect(seen[0]!.get("authorization")).toBe(expires ? null : "Bearer old");
  });

  it("a burst of 401s reloads once and keeps every other setting", async () => {
    server.use(
      http.get(`${API}/*`, () => HttpResponse.json({ message: "Unauthorized" }, { status: 401 })),
    );
    await window.api.store.set("authToken", "old");
    await window.api.store.set("gamePath", "C:\\Games\\NanosWorld");
    await window.api.store.set("rulesRead", true);
    setAuthToken("old");
    const results = await Promise.allSettled(
      ["/notifications", "/shop/me", "/site/state"].map((path) => api.get(path)),
    );
    expect(results.every((result) => result.status === "rejected")).toBe(true);
    expect(reload).toHaveBeenCalledTimes(1);
    expect(window.__tarnwickStandIn!.settings()).toEqual({
      gamePath: "C:\\Games\\NanosWorld",
      rulesRead: true,
    });
  });
});
