import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { describe, expect, it } from "vitest";
import { MediaViewer } from "./MediaViewer";

function Conversation() {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button>Fermer la fenêtre</button>
      <button onClick={() => setOpen(true)}>Pièce jointe 1</button>
      {open && <MediaViewer src="blob:picture" onClose={() => setOpen(false)} />}
    </>
  );
}

describe("media viewer", () => {
  it("holds the keyboard while open and gives it back to the attachment on Escape", async () => {
    const user = userEvent.setup();
    render(<Conversation />);
    const attachment = screen.getByRole("button", { name: "Pièce jointe 1" });
    await user.click(attachment);
    const viewer = screen.getByRole("dialog");
    const close = screen.getByRole("button", { name: "Fermer" });
    expect(close).toHaveFocus();
    for (const key of ["{Tab}", "{Shift>}{Tab}{/Shift}", "{Tab}"]) {
      await user.keyboard(key);
      expect(viewer).toContainElement(document.activeElement as HTMLElement);
    }
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(attachment).toHaveFocus();
  });

  it.each([
    {
      where: "on the picture",
      target: (viewer: HTMLElement) => within(viewer).getByRole("img"),
      staysOpen: true,
    },
    { where: "beside the picture", target: (viewer: HTMLElement) => viewer, staysOpen: false },
  ])("a press $where closes it unless on the picture", async ({ target, staysOpen }) => {
    const user = userEvent.setup();
    render(<Conversation />);
    await user.click(screen.getByRole("button", { name: "Pièce jointe 1" }));
    await user.click(target(screen.getByRole("dialog")));
    expect(screen.queryByRole("dialog") !== null).toBe(staysOpen);
  });
});
