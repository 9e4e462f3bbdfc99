import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { Button } from "./Button";
import { Dialog } from "./Dialog";
import { TextField } from "./TextField";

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
        <TextField label="Password" type="password" revealLabels={{ show: "SHOW", hide: "HIDE" }} defaultValue="hunter2" />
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

function DialogHarness({ dismissible = true }: { dismissible?: boolean }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button onClick={() => setOpen(true)}>Open</button>
      <Dialog open={open} onClose={() => setOpen(false)} title="Confirm order" dismissible={dismissible}>
        <input aria-label="Amount" />
        <button>Pay</button>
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
