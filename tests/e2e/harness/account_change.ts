// What the account-change journeys share, in the browser stand-in and on the real launcher: the
// first account, what only it may show, and a page script that records every frame drawn, so a
// frame that still showed the first account's data between two screens is caught.

// From the stand-in's fixtures: a banned player with 300 Quillets and an unread sanction notice.
export const BRENNAN = {
  email: "brennan@tarnwick.test",
  password: "brennan-dev-2026",
  name: "Brennan",
};
// What only Brennan may see.
export const BRENNAN_ONLY = ["Brennan", "Ban temporaire", "Freekill répété", "Sanction appliquée"];

export interface FrameSample {
  text: string;
  balance: string | null;
}

// Script texts, run as a function body: functions written inside an evaluated callback would
// carry the test transpiler's helpers, which the page does not have. The first records the text
// and the balance of every frame from then on; the second stops and returns the FrameSample list.
export const START_SAMPLING = `
  window.__samples = [];
  window.__sampling = true;
  const frame = () => {
    if (!window.__sampling) return;
    window.__samples.push({
      text: document.body.innerText,
      balance: document.querySelector("[data-testid=balance]")?.textContent ?? null,
    });
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
`;
export const STOP_SAMPLING = `window.__sampling = false; return window.__samples;`;
