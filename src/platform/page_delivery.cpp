#include "platform/page_delivery.hpp"

#include "platform/channel_wire.hpp"

namespace tarnwick::platform {

namespace {

// Called with the message. Until the page sets its receiver, messages wait in a queue behind
// a stand-in property; setting the receiver replaces the stand-in by a plain value and hands
// the queue over on the next turn, after the page's own start-up code has run. The receiver's
// and the queue's names are the contract's (src/bridge/commands.json), passed in below.
constexpr const char* kDelivery = R"js(((receiver, queued) => function (message) {
  var w = window;
  if (typeof w[receiver] === "function" && !w[queued]) {
    w[receiver](message);
    return;
  }
  if (!w[queued]) {
    var queue = (w[queued] = []);
    Object.defineProperty(w, receiver, {
      configurable: true,
      get: function () {
        return undefined;
      },
      set: function (receive) {
        Object.defineProperty(w, receiver, {
          value: receive,
          writable: true,
          configurable: true,
          enumerable: true,
        });
        setTimeout(function () {
          while (queue.length) {
            try {
              receive(queue.shift());
            } catch (e) {
              console.error(e);
            }
          }
          delete w[queued];
        }, 0);
      },
    });
  }
  w[queued].push(message);
}))js";

// Each line goes as an `app_log_console` request with id 0, which no call of the interface
// ever uses, so its answer settles nothing. The page's own channel is found the way the
// interface finds it (ui/core/bridge/native_transport.ts). A page that floods its console is
// cut off after a burst, with one line saying so, until the next minute.
constexpr const char* kStart = R"js(((HELLO, HERE, REQUEST) => {
  if (window !== window.top) return;
  const MAX_TEXT = 2000;
  const BURST = 100;
  const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

  const findPost = () => {
    let here = false;
    const answer = () => (here = true);
    window.addEventListener(HERE, answer);
    window.dispatchEvent(new Event(HELLO));
    window.removeEventListener(HERE, answer);
    if (here) return (text) => window.dispatchEvent(new CustomEvent(REQUEST, { detail: text }));
    const webview = window.chrome && window.chrome.webview;
    if (webview) return (text) => webview.postMessage(text);
    return null;
  };
  let post = null;

  const describe = (value) => {
    if (typeof value === "string") return value;
    if (value instanceof Error) {
      const head = `${value.name}: ${value.message}`;
      if (!value.stack) return head;
      return value.stack.startsWith(head) ? value.stack : `${head}\n${value.stack}`;
    }
    try {
      const text = JSON.stringify(value);
      if (text !== undefined) return text;
    } catch {}
    return String(value);
  };

  let minute = 0;
  let sent = 0;
  const send = (level, parts) => {
    const now = Math.floor(Date.now() / 60000);
    if (now !== minute) {
      minute = now;
      sent = 0;
    }
    if (sent > BURST) return;
    sent += 1;
    let text = sent > BURST ? "more console lines this minute were left out" : parts.map(describe).join(" ");
    if (text.length > MAX_TEXT) text = `${text.slice(0, MAX_TEXT)}…`;
    text = text.replace(LONE_SURROGATE, "\uFFFD");
    if (!post) post = findPost();
    if (!post) return;
    try {
      post(JSON.stringify({ id: 0, cmd: "app_log_console", args: { level, text } }));
    } catch {}
  };

  for (const level of ["info", "warn", "error"]) {
    const original = console[level];
    console[level] = function (...parts) {
      send(level, parts);
      return original.apply(this, parts);
    };
  }
  window.addEventListener("error", (event) => {
    if (event.error !== undefined && event.error !== null) send("error", ["Uncaught", event.error]);
    else if (event.message) send("error", [`Uncaught ${event.message} (${event.filename}:${event.lineno})`]);
  });
  window.addEventListener("unhandledrejection", (event) => send("error", ["Unhandled rejection:", event.reason]));
  window.addEventListener("securitypolicyviolation", (event) =>
    send("error", [`Blocked ${event.blockedURI || "inline content"} by the content security policy (${event.effectiveDirective})`]),
  );
}))js";

std::string quoted(const char* name) { return std::string("\"") + name + "\""; }

}  // namespace

std::string page_delivery_script(const std::string& json_text) {
  static const std::string deliver = std::string(kDelivery) + "(" + quoted(wire::kReceiveFunction) +
                                     ", " + quoted(wire::kReceiveQueue) + ")";
  return deliver + "(" + json_text + ")";
}

const std::string& page_start_script() {
  static const std::string script = std::string(kStart) + "(" + quoted(wire::kHelloEvent) + ", " +
                                    quoted(wire::kHereEvent) + ", " + quoted(wire::kRequestEvent) +
                                    ");";
  return script;
}

}  // namespace tarnwick::platform
