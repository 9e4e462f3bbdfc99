import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toast, useToastStore } from "./store";
import { ToastStack } from "./ToastStack";

const titles = () => useToastStore.getState().toasts.map((entry) => entry.title);

beforeEach(() => {
  vi.useFakeTimers();
  useToastStore.setState({ toasts: [] });
});
afterEach(() => vi.useRealTimers());

describe("toast notifier", () => {
  it("drops three toasts added a second apart 4.5 s after each was added, in order", () => {
    toast.info("first");
    vi.advanceTimersByTime(1000);
    toast.success("second");
    vi.advanceTimersByTime(1000);
    toast.error("third");
    expect(titles()).toEqual(["first", "second", "third"]);

    vi.advanceTimersByTime(2499);
    expect(titles()).toEqual(["first", "second", "third"]);
    vi.advanceTimersByTime(1);
    expect(titles()).toEqual(["second", "third"]);
    vi.advanceTimersByTime(1000);
    expect(titles()).toEqual(["third"]);
    vi.advanceTimersByTime(1000);
    expect(titles()).toEqual([]);
  });

  it("numbers ids for the life of the interface and honours a given duration", () => {
    const { addToast, removeToast } = useToastStore.getState();
    const a = addToast({ type: "warning", title: "short", duration: 1000 });
    const b = addToast({ type: "info", title: "default" });
    expect(Number(b.slice("toast-".length))).toBe(Number(a.slice("toast-".length)) + 1);
    expect(a).toMatch(/^toast-\d+$/);

    vi.advanceTimersByTime(1000);
    expect(titles()).toEqual(["default"]);
    removeToast(a);
    removeToast("toast-unknown");
    expect(titles()).toEqual(["default"]);
  });

  it("draws the stack oldest on top with title and optional message", () => {
    render(<ToastStack />);
    act(() => {
      toast.error("Mise à jour impossible", "Could not reach the update server.");
      toast.success("Saved", "");
    });
    const shown = screen.getAllByTestId("toast");
    expect(shown.map((node) => node.dataset.type)).toEqual(["error", "success"]);
    expect(shown[0]).toHaveTextContent("Mise à jour impossibleCould not reach the update server.");
    expect(shown[1].querySelectorAll("p")).toHaveLength(1);
    act(() => vi.advanceTimersByTime(4500));
    expect(screen.queryAllByTestId("toast")).toHaveLength(0);
  });

  it.each([
    { type: "error", icon: "lucide-circle-exclamation-point" },
    { type: "warning", icon: "lucide-triangle-alert" },
    { type: "success", icon: "lucide-circle-check" },
    { type: "info", icon: "lucide-info" },
  ] as const)("marks the $type toast with its own icon", ({ type, icon }) => {
    render(<ToastStack />);
    act(() => void toast[type]("Titre"));
    expect(screen.getByTestId("toast").querySelector("svg")).toHaveClass(icon);
  });
});
