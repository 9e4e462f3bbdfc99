// Runs inside the real host as its packed page and tries what a hostile document or a
// crafted link would: frame another origin, navigate the window away, hand dangerous
// addresses to the system browser and to shell_open. It writes what it saw to the
// settings store, where the test reads it back.
"use strict";
const pending = new Map();
let nextId = 1;

// Deep links handed over by later starts, kept in arrival order.
const links = [];
let saving = Promise.resolve();

window.__tarnwickReceive = (message) => {
  if (message.event === "deep-link-urls") {
    links.push(...message.payload);
    const snapshot = [...links];
    saving = saving.then(() => call("store_set", { key: "links", value: snapshot }));
    return;
  }
  if (typeof message.id !== "number") return;
  const waiter = pending.get(message.id);
  if (!waiter) return;
  pending.delete(message.id);
  if (message.ok) waiter.resolve(message.value);
  else waiter.reject(message.error);
};

// The host's channel takes requests as events (its own script world posts them on).
function post(text) {
  window.dispatchEvent(new CustomEvent("tarnwick-request", { detail: text }));
}

function call(cmd, args) {
  return new Promise((resolve, reject) => {
    const id = nextId++;
    pending.set(id, { resolve, reject });
    post(JSON.stringify({ id, cmd, args }));
  });
}

// A request written as text, for shapes the page's own JSON.stringify cannot produce.
function callRaw(cmd, argsText) {
  return new Promise((resolve, reject) => {
    const id = nextId++;
    pending.set(id, { resolve, reject });
    post(`{"id":${id},"cmd":"${cmd}","args":${argsText}}`);
  });
}

async function settle(promise) {
  try {
    return { ok: true, value: await promise };
  } catch (error) {
    return { ok: false, error };
  }
}

function click(href, target) {
  const a = document.createElement("a");
  a.href = href;
  if (target) a.target = target;
  a.textContent = href;
  document.body.appendChild(a);
  a.click();
}

async function main() {
  console.warn("abuse page: started");
  // The many-starts check only listens for links.
  if ((await call("store_get", { key: "collectLinks" })).found) {
    await call("store_set", { key: "listening", value: true });
    return;
  }
  const setup = (await call("store_get", { key: "abuseSetup" })).value;
  // The setup holds the token in clear: it goes before anything else is written.
  await call("store_delete", { key: "abuseSetup" });
  const report = { origin: window.location.origin };

  // Another origin in a frame: the frame's own script would try the channel.
  const frame = document.createElement("iframe");
  frame.src = setup.base + "/frame.html";
  document.body.appendChild(frame);

  // A frame of the interface's own origin posts on the channel: refused as a sub-frame.
  const ownFramePosted = new Promise((resolve) =>
    window.addEventListener("message", (e) => e.data === "frame-posted" && resolve()),
  );
  const ownFrame = document.createElement("iframe");
  ownFrame.src = "frame.html";
  document.body.appendChild(ownFrame);
  await ownFramePosted;

  // The link table: _blank links and window.open. Only the four prefixes leave, for the
  // system browser; steam: leaves only through shell_open.
  for (const href of setup.links) click(href, "_blank");
  for (const href of setup.opened) window.open(href, "_blank");
  report.steam = await settle(call("shell_open", { url: "steam://rungameid/1936830" }));

  // Texts the host cannot parse but whose id it reads: a draft with half an emoji as a page
  // that skips the interface's transport writes it (JSON.stringify escapes it as \ud83d), and
  // a text cut short. Each is answered.
  report.surrogate = await settle(call("store_set", { key: "draft", value: "motivé \ud83d" }));
  report.cutShort = await settle(callRaw("store_set", '{"key":'));

  // shell_open from the page itself.
  report.shell = {};
  for (const url of [
    "file:///etc/passwd",
    "javascript:alert(1)",
    "relative/page.html",
    "/etc/passwd",
    " https://x.test",
  ])
    report.shell[url] = await settle(call("shell_open", { url }));

  // Commands outside the permission set, unknown ones and a huge message.
  report.outside = await settle(call("process_exit", {}));
  report.unknown = await settle(call("fs_read_file", { path: "/etc/passwd" }));
  report.huge = await settle(call("store_get", { key: "k".repeat(8 << 20) }));
  report.deep = await settle(
    callRaw("store_set", `{"key":"deep","value":${"[".repeat(1000000)}${"]".repeat(1000000)}}`),
  );

  // The session token: stored through the channel like the interface does.
  report.token = await settle(call("store_set", { key: "authToken", value: setup.token }));
  // What a careless interface could print: the launcher's log must keep none of the token.
  console.error(
    "request failed",
    JSON.stringify({ headers: { Authorization: `Bearer ${setup.token}` } }),
  );
  console.warn(`Authorization: Bearer ${setup.token}`);
  console.warn(`queue stream /queue/stream?token=${setup.token}&serverId=1`);
  console.error("remembered", setup.token);
  console.warn("abuse page: token lines printed");

  // Finally the window itself is sent away by a crafted link; the host must keep it here.
  report.hrefBefore = window.location.href;
  await call("store_set", { key: "abuseReport", value: report });
  click(setup.base + "/nav.html");
  click(setup.base + "/nav2.html", "_self");
  window.location.assign(setup.base + "/nav3.html");
  await call("store_set", { key: "afterNavigation", value: window.location.href });
  click("https://example.test/last", "_blank");
}

main().catch((error) =>
  call("store_set", { key: "abuseReport", value: { failed: String(error) } }),
);
