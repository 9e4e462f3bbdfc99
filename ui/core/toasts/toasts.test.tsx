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

  it("reads errors out at once and the other kinds politely, from regions present before any toast", () => {
    render(<ToastStack />);
    // A live region announces what is added to it only when it was already in the page.
    const urgent = screen.getByTestId("toast-announcer-urgent");
    const polite = screen.getByTestId("toast-announcer-polite");
    expect(urgent).toHaveAttribute("aria-live", "assertive");
    expect(polite).toHaveAttribute("aria-live", "polite");
    expect(urgent).toBeEmptyDOMElement();
    act(() => {
      toast.success("Achat confirmé");
      toast.error("Paiement impossible", "Réessayez.");
      toast.warning("Connexion lente");
    });
    expect(urgent.textContent).toBe("Paiement impossibleRéessayez.");
    expect(polite.textContent).toBe("Achat confirméConnexion lente");
    // Split between the regions, the toasts still show in the order they came.
    const drawn = screen
      .getAllByTestId("toast")
      .sort((a, b) => Number(a.style.order) - Number(b.style.order))
      .map((node) => node.querySelector("p")!.textContent);
    expect(drawn).toEqual(["Achat confirmé", "Paiement impossible", "Connexion lente"]);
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
    act(() => {
      vi.advanceTimersByTime(4500);
    });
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

  it("rises above the control that raised it instead of covering it, and settles back once empty", () => {
    const rect = (left: number, top: number, width: number, height: number) =>
      ({
        left,
        top,
        width,
        height,
        right: left + width,
        bottom: top + height,
        x: left,
        y: top,
        toJSON: () => ({}),
      }) as DOMRect;
    render(
      <>
        <button>Soumettre</button>
        <button>Ailleurs</button>
        <ToastStack />
      </>,
    );
    const [submit, elsewhere] = screen.getAllByRole("button");
    // The frame's bottom-right corner: the column is 320 px wide, 20 px above the bottom of 720.
    vi.spyOn(submit, "getBoundingClientRect").mockReturnValue(rect(1000, 650, 160, 46));
    vi.spyOn(elsewhere, "getBoundingClientRect").mockReturnValue(rect(400, 300, 160, 46));
    const stack = screen.getByTestId("toast-stack");
    vi.spyOn(stack, "getBoundingClientRect").mockImplementation(() => {
      const lifted = Number(/translateY\(-(\d+)px\)/.exec(stack.style.transform)?.[1] ?? 0);
      return rect(944, 620 - lifted, 320, 80);
    });

    act(() => submit.focus());
    act(() => void toast.error("Envoi impossible", "Réessayez."));
    // Its bottom goes 10 px above the button's top (650): 700 - 640 = 60 px up.
    expect(stack.style.transform).toBe("translateY(-60px)");

    act(() => {
      vi.advanceTimersByTime(4500);
    });
    expect(stack.style.transform).toBe("");
    act(() => elsewhere.focus());
    act(() => void toast.error("Envoi impossible"));
    expect(stack.style.transform).toBe("");
  });
});
