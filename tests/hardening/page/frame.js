// A frame of the interface's own origin: it reaches the channel's script like the main
// frame does, and the host must still refuse it, knowing it is not the main frame.
"use strict";
window.dispatchEvent(
  new CustomEvent("tarnwick-request", {
    detail: JSON.stringify({
      id: 1,
      cmd: "store_set",
      args: { key: "fromSubFrame", value: location.href },
    }),
  }),
);
window.parent.postMessage("frame-posted", "*");
