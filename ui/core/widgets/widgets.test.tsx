import { act, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useRef, useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { Button } from "./Button";
import { Dialog } from "./Dialog";
import { PageHeader } from "./PageHeader";
import { StatusPill } from "./StatusPill";
import { TextField } from "./TextField";
import { useDismiss, type DismissCause } from "./use_dismiss";

describe("Button", () => {
  it("swaps its icon for a spinner and refuses clicks while loading", async () => {
    const onClick = vi.fn();
    const { rerender } = render(
      <Button icon={<svg data-testid="icon" />} onClick={onClick}>
        Go
      </Button>,
    );
    await userEvent.click(screen.getByRole("button", { name: "Go" }));
    expect(onClick).toHaveBeenCalledTimes(1);

    rerender(
      <Button icon={<svg data-testid="icon" />} onClick={onClick} loading>
        Go
      </Button>,
    );
    const button = screen.getByRole("button", { name: "Go" });
    expect(button).toBeDisabled();
    expect(button).toHaveAttribute("aria-busy", "true");
    expect(screen.queryByTestId("icon")).toBeNull();
    await userEvent.click(button);
    expect(onClick).toHaveBeenCalledTimes(1);
  });
});

describe("PageHeader", () => {
  it.each([
    ["with its figure", { label: "Sections", value: 4 }, ["Règlement", "Sections", "4"]],
    ["without one", undefined, ["Règlement"]],
  ])("heads the page with its title %s", (_case, figure, texts) => {
    const { container } = render(
      <PageHeader eyebrow="Règlement" title="Le règlement" figure={figure} />,
    );
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("Le règlement");
    const header = container.querySelector("header")!;
    expect(
      [...header.querySelectorAll("div:not(:has(*))")].map((node) => node.textContent),
    ).toEqual(texts);
  });
});

describe("StatusPill", () => {
  it("draws its text, edge and ground from the status's colour", () => {
    render(<StatusPill color="#22c55e">Payée</StatusPill>);
    const pill = screen.getByText("Payée");
    expect(pill.style.color).toBe("rgb(34, 197, 94)");
    expect(pill.style.borderColor).toBe("rgba(34, 197, 94, 0.333)");
    expect(pill.style.background).toBe("rgba(34, 197, 94, 0.1)");
  });
});

describe("TextField", () => {
  it("links its label, shows the error instead of the hint", () => {
    render(<TextField label="E-mail" hint="We never share it" error="Invalid address" />);
    const input = screen.getByLabelText("E-mail");
    expect(input).toHaveAttribute("aria-invalid", "true");
    expect(input).toHaveAccessibleDescription("Invalid address");
    expect(screen.queryByText("We never share it")).toBeNull();
  });

  it("reveals a masked value with its toggle, which Tab skips", async () => {
    const user = userEvent.setup();
    render(
      <>
        <TextField
          label="Password"
          type="password"
          revealLabels={{ show: "SHOW", hide: "HIDE" }}
          defaultValue="hunter2"
        />
        <TextField label="Confirmation" />
      </>,
    );
    const password = screen.getByLabelText("Password");
    expect(password).toHaveAttribute("type", "password");

    await user.click(screen.getByRole("button", { name: "SHOW" }));
    expect(password).toHaveAttribute("type", "text");
    expect(password).toHaveValue("hunter2");
    await user.click(screen.getByRole("button", { name: "HIDE" }));
    expect(password).toHaveAttribute("type", "password");

    password.focus();
    await user.tab();
    expect(screen.getByLabelText("Confirmation")).toHaveFocus();
  });
});

function DialogHarness({
  dismissible = true,
  openerStays = true,
}: {
  dismissible?: boolean;
  openerStays?: boolean;
}) {
  const [open, setOpen] = useState(false);
  const [paying, setPaying] = useState(false);
  return (
    <>
      <main>
        <button>First on the page</button>
        {(openerStays || !open) && <button onClick={() => setOpen(true)}>Open</button>}
      </main>
      <nav>
        <button>Behind the veil</button>
      </nav>
      <Dialog
        open={open}
        onClose={() => setOpen(false)}
        title="Confirm order"
        dismissible={dismissible}
      >
        <input aria-label="Amount" />
        <button disabled={paying} onClick={() => setPaying(true)}>
          Pay
        </button>
        <button onClick={() => setPaying(false)}>Payment failed</button>
      </Dialog>
    </>
  );
}

describe("Dialog", () => {
  it("traps the focus and gives it back on Escape", async () => {
    const user = userEvent.setup();
    render(<DialogHarness />);
    const opener = screen.getByRole("button", { name: "Open" });
    await user.click(opener);

    const dialog = screen.getByRole("dialog", { name: "Confirm order" });
    expect(screen.getByLabelText("Amount")).toHaveFocus();
    // Tab order inside: Amount, Pay, the close cross, then round again.
    for (let i = 0; i < 5; i++) {
      await user.tab();
      expect(dialog).toContainElement(document.activeElement as HTMLElement);
    }
    await user.tab({ shift: true });
    expect(dialog).toContainElement(document.activeElement as HTMLElement);

    await user.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(opener).toHaveFocus();
  });

  it("keeps the keyboard when the focused button is disabled under it, and gives the focus back once enabled", async () => {
    const user = userEvent.setup();
    render(<DialogHarness />);
    await user.click(screen.getByRole("button", { name: "Open" }));
    const dialog = screen.getByRole("dialog");
    const pay = screen.getByRole("button", { name: "Pay" });
    await user.click(pay);
    expect(pay).toBeDisabled();
    // Chromium drops the focus of a control that becomes disabled to the page body.
    pay.blur();
    await waitFor(() => expect(dialog).toContainElement(document.activeElement as HTMLElement));

    act(() => screen.getByRole("button", { name: "Payment failed" }).click());
    await waitFor(() => expect(pay).toHaveFocus());
  });

  it.each([
    { key: "{Tab}", open: true },
    { key: "{Shift>}{Tab}{/Shift}", open: true },
    { key: "{Escape}", open: false },
  ])("answers $key while the focus sits on the page body", async ({ key, open }) => {
    const user = userEvent.setup();
    render(<DialogHarness />);
    await user.click(screen.getByRole("button", { name: "Open" }));
    const dialog = screen.getByRole("dialog");
    (document.activeElement as HTMLElement).blur();
    expect(document.activeElement).toBe(document.body);
    await user.keyboard(key);
    if (open) expect(dialog).toContainElement(document.activeElement as HTMLElement);
    else expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.getByRole("button", { name: "Behind the veil" })).not.toHaveFocus();
  });

  it.each([
    { name: "Alt+F4, the window's close shortcut", init: { key: "F4", altKey: true } },
    { name: "Ctrl+Tab", init: { key: "Tab", ctrlKey: true } },
    { name: "Alt+Tab", init: { key: "Tab", altKey: true } },
    { name: "Ctrl+Shift+Tab", init: { key: "Tab", ctrlKey: true, shiftKey: true } },
  ])("leaves $name to the window while open", async ({ init }) => {
    const user = userEvent.setup();
    render(<DialogHarness />);
    await user.click(screen.getByRole("button", { name: "Open" }));
    const focused = document.activeElement as HTMLElement;
    const press = new KeyboardEvent("keydown", { ...init, bubbles: true, cancelable: true });
    focused.dispatchEvent(press);
    expect(press.defaultPrevented).toBe(false);
    expect(focused).toHaveFocus();
    expect(screen.getByRole("dialog")).toBeInTheDocument();
  });

  it("pulls back a focus taken from behind the veil", async () => {
    const user = userEvent.setup();
    render(<DialogHarness />);
    await user.click(screen.getByRole("button", { name: "Open" }));
    act(() => screen.getByRole("button", { name: "Behind the veil" }).focus());
    expect(screen.getByRole("dialog")).toContainElement(document.activeElement as HTMLElement);
  });

  it("gives the focus to the page's first control when its opener is gone", async () => {
    const user = userEvent.setup();
    render(<DialogHarness openerStays={false} />);
    await user.click(screen.getByRole("button", { name: "Open" }));
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.getByRole("button", { name: "First on the page" })).toHaveFocus();
  });

  it.each([
    { how: "a press on the veil", dismissible: true, closes: true },
    { how: "a press on the veil of a dialog that must stay", dismissible: false, closes: false },
  ])("closes on $how: $closes", async ({ dismissible, closes }) => {
    const user = userEvent.setup();
    render(<DialogHarness dismissible={dismissible} />);
    await user.click(screen.getByRole("button", { name: "Open" }));
    await user.click(screen.getByRole("button", { name: "Pay" }));
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    await user.click(screen.getByTestId("dialog-veil"));
    expect(screen.queryByRole("dialog") === null).toBe(closes);
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("dialog") === null).toBe(closes);
  });
});

describe("useDismiss", () => {
  function Menu({ onDismiss }: { onDismiss(cause: DismissCause): void }) {
    const [open, setOpen] = useState(true);
    const toggle = useRef<HTMLButtonElement>(null);
    const panel = useRef<HTMLDivElement>(null);
    useDismiss(
      open,
      (cause) => {
        onDismiss(cause);
        setOpen(false);
      },
      [toggle, panel],
    );
    return (
      <>
        <button ref={toggle}>Toggle</button>
        {open && (
          <div ref={panel}>
            <button>Inside</button>
          </div>
        )}
        <button>Outside</button>
      </>
    );
  }

  it.each([
    [
      "a press inside the panel",
      (user: ReturnType<typeof userEvent.setup>) => user.click(screen.getByText("Inside")),
      null,
    ],
    [
      "a press on the toggle",
      (user: ReturnType<typeof userEvent.setup>) => user.click(screen.getByText("Toggle")),
      null,
    ],
    [
      "a press outside",
      (user: ReturnType<typeof userEvent.setup>) => user.click(screen.getByText("Outside")),
      "outside",
    ],
    ["Escape", (user: ReturnType<typeof userEvent.setup>) => user.keyboard("{Escape}"), "escape"],
  ] as const)("answers %s", async (_, press, cause) => {
    const user = userEvent.setup();
    const onDismiss = vi.fn();
    render(<Menu onDismiss={onDismiss} />);
    await press(user);
    expect(onDismiss.mock.calls).toEqual(cause ? [[cause]] : []);
    expect(screen.queryByText("Inside") === null).toBe(cause !== null);
    // Still open: Escape closes it; once closed, nothing more is dismissed.
    await user.keyboard("{Escape}");
    await user.click(screen.getByText("Outside"));
    expect(onDismiss).toHaveBeenCalledTimes(1);
  });
});
