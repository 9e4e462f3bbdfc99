import { QueryClient } from "@tanstack/react-query";
import { afterEach, describe, expect, it, vi } from "vitest";
import { userRecord } from "../testing/fixtures";
import { isStaffRole } from "./constants";
import { checkoutTarget, deepLinkRoute } from "./deep_links";
import { startHeartbeat } from "./heartbeat";
import { installInputLockdown, isLockedShortcut } from "./input_lockdown";
import { createRefreshTrigger, startRefreshSchedule } from "./refresh_trigger";
import { createSignatureWatch, userSignature } from "./signature";
import { handleUserEvent } from "./user_events";

afterEach(() => vi.useRealTimers());

describe("user stream events", () => {
  const N = ["notifications"];
  const P = ["projects", "published"];
  const R = ["recruitment"];
  const S = ["shop-overview"];
  it.each([
    { event: "site", data: { type: "WHITELIST_ACCEPTED" }, keys: [["site-state"]], refresh: false },
    { event: "message", data: { type: "SHOP_CREDITS_GRANTED" }, keys: [], refresh: false },
    { event: "notification", data: { type: "SOMETHING_ELSE" }, keys: [N], refresh: false },
    { event: "notification", data: "not an object", keys: [N], refresh: false },
    { event: "notification", data: { type: "WHITELIST_REVOKED" }, keys: [N, P, R], refresh: true },
    { event: "notification", data: { type: "USER_ROLE_UPDATED" }, keys: [N], refresh: true },
    { event: "notification", data: { type: "SHOP_CREDITS_GIFTED" }, keys: [N, S], refresh: false },
    { event: "notification", data: { type: "GIFT_CARD_REDEEMED" }, keys: [N, S], refresh: false },
    { event: "permissions", data: "not json {", keys: [N], refresh: true },
    { event: "permissions", data: { type: "WHITELIST_ACCEPTED" }, keys: [N, P, R], refresh: true },
  ])("$event $data", ({ event, data, keys, refresh }) => {
    const client = new QueryClient();
    const invalidate = vi.spyOn(client, "invalidateQueries");
    const pull = vi.fn();
    handleUserEvent(event, data, client, pull);
    expect(invalidate.mock.calls.map(([filters]) => filters?.queryKey)).toEqual(keys);
    expect(pull).toHaveBeenCalledTimes(refresh ? 1 : 0);
  });
});

describe("user signature", () => {
  it("joins the eight fields, empty for absent ones", () => {
    expect(userSignature(null)).toBeNull();
    expect(
      userSignature(
        userRecord({
          steamId: null,
          ban: { reason: "triche", issuedBy: "mod", expiresAt: "2027-01-01T00:00:00Z" },
          hasContestedBan: true,
        }),
      ),
    ).toBe("u1|PLAYER|d1||accepted|triche|2027-01-01T00:00:00Z|1");
  });

  it("invalidates nothing at first sign-in, on changes and on sign-out, nothing on signing in again", () => {
    const changes = vi.fn();
    const watch = createSignatureWatch(changes);
    watch(null);
    watch(userRecord());
    expect(changes).not.toHaveBeenCalled();
    watch(userRecord({ username: "renamed" }));
    expect(changes).not.toHaveBeenCalled();
    watch(userRecord({ steamId: null }));
    expect(changes).toHaveBeenCalledTimes(1);
    watch(null);
    expect(changes).toHaveBeenCalledTimes(2);
    watch(userRecord({ id: "u2" }));
    expect(changes).toHaveBeenCalledTimes(2);
  });
});

describe("refresh trigger", () => {
  it("stays single-flight and does nothing without session", async () => {
    let active = false;
    let finish!: () => void;
    const refresh = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
    const pull = createRefreshTrigger(() => active, refresh);
    pull();
    expect(refresh).not.toHaveBeenCalled();
    active = true;
    pull();
    pull();
    expect(refresh).toHaveBeenCalledTimes(1);
    finish();
    await vi.waitFor(() => {
      pull();
      expect(refresh).toHaveBeenCalledTimes(2);
    });
  });

  it("clears the running mark also when the refresh fails", async () => {
    const refresh = vi.fn().mockRejectedValueOnce(new Error("x")).mockResolvedValue(undefined);
    const pull = createRefreshTrigger(() => true, refresh);
    pull();
    await vi.waitFor(() => {
      pull();
      expect(refresh).toHaveBeenCalledTimes(2);
    });
  });

  it("pulls every 20 s while visible, every 120 s while hidden, and at once on focus, online and visible", () => {
    vi.useFakeTimers();
    let state: DocumentVisibilityState = "visible";
    vi.spyOn(document, "visibilityState", "get").mockImplementation(() => state);
    const pull = vi.fn();
    const stop = startRefreshSchedule(pull);
    vi.advanceTimersByTime(60000);
    expect(pull).toHaveBeenCalledTimes(3);
    pull.mockClear();
    state = "hidden";
    document.dispatchEvent(new Event("visibilitychange"));
    vi.advanceTimersByTime(240000);
    expect(pull).toHaveBeenCalledTimes(2);
    pull.mockClear();
    state = "visible";
    document.dispatchEvent(new Event("visibilitychange"));
    window.dispatchEvent(new Event("focus"));
    window.dispatchEvent(new Event("online"));
    expect(pull).toHaveBeenCalledTimes(3);
    stop();
    pull.mockClear();
    vi.advanceTimersByTime(240000);
    window.dispatchEvent(new Event("focus"));
    expect(pull).not.toHaveBeenCalled();
  });
});

describe("heartbeat", () => {
  it("beats at once and every 5 s, asking the version once", async () => {
    vi.useFakeTimers();
    const getVersion = vi.fn().mockResolvedValue("1.0.51");
    const beat = vi.fn().mockRejectedValue(new Error("ignored"));
    const stop = startHeartbeat(getVersion, beat);
    await vi.advanceTimersByTimeAsync(10000);
    expect(beat.mock.calls).toEqual([
      [{ launcherVersion: "1.0.51" }],
      [{ launcherVersion: "1.0.51" }],
      [{ launcherVersion: "1.0.51" }],
    ]);
    expect(getVersion).toHaveBeenCalledTimes(1);
    stop();
    await vi.advanceTimersByTimeAsync(10000);
    expect(beat).toHaveBeenCalledTimes(3);
  });

  it("sends null while the host gives no version and asks again at later beats", async () => {
    vi.useFakeTimers();
    const getVersion = vi.fn().mockRejectedValueOnce("no host").mockResolvedValue("1.0.51");
    const beat = vi.fn().mockResolvedValue(undefined);
    const stop = startHeartbeat(getVersion, beat);
    await vi.advanceTimersByTimeAsync(5000);
    stop();
    expect(beat.mock.calls).toEqual([[{ launcherVersion: null }], [{ launcherVersion: "1.0.51" }]]);
  });
});

describe("deep links", () => {
  it.each([
    {
      url: "tarnwick://boutique/success?session_id=cs_1",
      target: "/boutique?checkout=success&session_id=cs_1",
    },
    { url: "tarnwick-rp://boutique//success", target: "/boutique?checkout=success" },
    { url: "tarnwick://boutique/cancel?x=1", target: "/boutique?checkout=cancel" },
    { url: "tarnwick:///boutique/cancel", target: "/boutique?checkout=cancel" },
    { url: "tarnwick://discord/linked", target: null },
    { url: "not a url", target: undefined },
  ])("$url", ({ url, target }) => {
    const parsed = deepLinkRoute(url);
    if (target === undefined) expect(parsed).toBeNull();
    else expect(checkoutTarget(parsed!.route, parsed!.query)).toBe(target);
  });
});

describe("input lockdown", () => {
  const press = (
    key: string,
    mods: Partial<Record<"ctrlKey" | "metaKey" | "shiftKey" | "altKey", boolean>> = {},
    code = "",
  ) => ({
    key,
    code,
    ctrlKey: false,
    metaKey: false,
    shiftKey: false,
    ...mods,
  });
  it.each([
    { name: "F5", event: press("F5"), locked: true },
    { name: "Shift+F12", event: press("F12", { shiftKey: true }), locked: true },
    { name: "Ctrl+R", event: press("r", { ctrlKey: true }), locked: true },
    { name: "Ctrl+Shift+R", event: press("R", { ctrlKey: true, shiftKey: true }), locked: true },
    { name: "Cmd+P", event: press("p", { metaKey: true }), locked: true },
    {
      name: "Ctrl+U on a non-Latin layout",
      event: press("г", { ctrlKey: true }, "KeyU"),
      locked: true,
    },
    { name: "Ctrl+Shift+I", event: press("I", { ctrlKey: true, shiftKey: true }), locked: true },
    { name: "Ctrl+Shift+J", event: press("J", { ctrlKey: true, shiftKey: true }), locked: true },
    { name: "Ctrl+I", event: press("i", { ctrlKey: true }), locked: false },
    { name: "Ctrl+C", event: press("c", { ctrlKey: true }), locked: false },
    { name: "plain r", event: press("r"), locked: false },
    {
      name: "Alt+F4 (the window's close shortcut)",
      event: press("F4", { altKey: true }),
      locked: false,
    },
  ])("$name", ({ event, locked }) => {
    expect(isLockedShortcut(event as KeyboardEvent)).toBe(locked);
  });
});

describe("input lockdown on the page", () => {
  it("swallows locked keys before the page sees them and never opens the context menu", () => {
    const stop = installInputLockdown();
    const seen = vi.fn();
    document.addEventListener("keydown", seen);
    const reload = new KeyboardEvent("keydown", {
      key: "r",
      ctrlKey: true,
      bubbles: true,
      cancelable: true,
    });
    const copy = new KeyboardEvent("keydown", {
      key: "c",
      ctrlKey: true,
      bubbles: true,
      cancelable: true,
    });
    const menu = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    document.body.dispatchEvent(reload);
    document.body.dispatchEvent(copy);
    document.body.dispatchEvent(menu);
    stop();
    document.removeEventListener("keydown", seen);
    expect([reload.defaultPrevented, copy.defaultPrevented, menu.defaultPrevented]).toEqual([
      true,
      false,
      true,
    ]);
    expect(seen).toHaveBeenCalledTimes(1);
  });
});

describe("staff roles", () => {
  it.each([
    ["admin", true],
    ["SuperAdmin", true],
    ["MODERATOR", true],
    ["STAFF", true],
    ["PLAYER", false],
    ["", false],
  ])("%s", (role, staff) => expect(isStaffRole(role)).toBe(staff));
});
