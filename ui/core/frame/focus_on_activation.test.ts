import { waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installFocusOnActivation } from "./focus_on_activation";

let stop: () => void;
let field: HTMLInputElement;
let other: HTMLButtonElement;
let focusEvents: number;

beforeEach(() => {
  document.body.innerHTML = '<input aria-label="Code" /><button>Ailleurs</button>';
  field = document.querySelector("input")!;
  other = document.querySelector("button")!;
  focusEvents = 0;
  field.addEventListener("focus", () => (focusEvents += 1));
  stop = installFocusOnActivation();
});
afterEach(() => {
  stop();
  document.body.innerHTML = "";
});

const leaveWindow = () => window.dispatchEvent(new FocusEvent("blur"));
const activateWindow = () => window.dispatchEvent(new FocusEvent("focus"));
const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));

describe("focus when the window is activated again", () => {
  it("puts the focus back on the control that had it when the engine dropped it", async () => {
    field.focus();
    leaveWindow();
    field.blur();
    expect(document.activeElement).toBe(document.body);
    activateWindow();
    await waitFor(() => expect(field).toHaveFocus());
  });

  it("announces again a control the engine left focused without a word", async () => {
    field.focus();
    leaveWindow();
    const before = focusEvents;
    activateWindow();
    await waitFor(() => expect(focusEvents).toBe(before + 1));
    expect(field).toHaveFocus();
  });

  it.each([
    {
      how: "the engine gave the focus back itself",
      meanwhile: () => {
        field.blur();
        field.focus();
      },
      focused: () => field,
      events: 2,
    },
    {
      how: "the control is gone",
      meanwhile: () => field.remove(),
      focused: () => document.body,
      events: 1,
    },
    {
      how: "the control was disabled",
      meanwhile: () => {
        field.blur();
        field.disabled = true;
      },
      focused: () => document.body,
      events: 1,
    },
    {
      how: "the player already chose another control",
      meanwhile: () => other.focus(),
      focused: () => other,
      events: 1,
    },
  ])("leaves the focus alone when $how", async ({ meanwhile, focused, events }) => {
    field.focus();
    leaveWindow();
    activateWindow();
    meanwhile();
    await nextFrame();
    await nextFrame();
    expect(document.activeElement).toBe(focused());
    expect(focusEvents).toBe(events);
  });

  it("ignores a control's blur that reaches the window, which is not the window being left", async () => {
    field.focus();
    leaveWindow();
    other.focus();
    other.dispatchEvent(new FocusEvent("blur", { bubbles: true }));
    other.blur();
    activateWindow();
    await waitFor(() => expect(field).toHaveFocus());
  });
});
