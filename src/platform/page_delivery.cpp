#include "platform/page_delivery.hpp"

namespace tarnwick::platform {

namespace {

// Called with the message. Until the page sets its receiver, messages wait in a queue behind
// a stand-in property; setting the receiver replaces the stand-in by a plain value and hands
// the queue over on the next turn, after the page's own start-up code has run.
constexpr const char* kDelivery = R"js((function (message) {
  var w = window;
  if (typeof w.__tarnwickReceive === "function" && !w.__tarnwickQueue) {
    w.__tarnwickReceive(message);
    return;
  }
  if (!w.__tarnwickQueue) {
    var queue = (w.__tarnwickQueue = []);
    Object.defineProperty(w, "__tarnwickReceive", {
      configurable: true,
      get: function () {
        return undefined;
      },
      set: function (receive) {
        Object.defineProperty(w, "__tarnwickReceive", {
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
          delete w.__tarnwickQueue;
        }, 0);
      },
    });
  }
  w.__tarnwickQueue.push(message);
}))js";

// Each line goes as an `app_log_console` request with id 0, which no call of the interface
// ever uses, so its answer settles nothing. The page's own channel is found the way the
// interface finds it (ui/core/bridge/native_transport.ts). A page that floods its console is
// cut off after a burst, with one line saying so, until the next minute.
constexpr const char* kStart = R"js((() => {
  if (window !== window.top) return;
  const MAX_TEXT = 2000;
  const BURST = 100;
  const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

  const findPost = () => {
    let here = false;
    const answer = () => (here = true);
    window.addEventListener("tarnwick-channel-here", answer);
    window.dispatchEvent(new Event("tarnwick-channel-hello"));
    window.removeEventListener("tarnwick-channel-here", answer);
    if (here) return (text) => window.dispatchEvent(new CustomEvent("tarnwick-request", { detail: text }));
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

  for (const level of ["warn", "error"]) {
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
})();)js";

}  // namespace

std::string page_delivery_script(const std::string& json_text) {
  return std::string(kDelivery) + "(" + json_text + ")";
}

const std::string& page_start_script() {
  static const std::string script = kStart;
  return script;
}

}  // namespace tarnwick::platform
