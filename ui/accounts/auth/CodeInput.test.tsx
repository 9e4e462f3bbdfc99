import { describe, expect, it, beforeAll } from "vitest";
import { useState } from "react";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { I18nextProvider } from "react-i18next";
import { i18n, initI18n } from "@/core/i18n";
import { CodeInput } from "./CodeInput";

beforeAll(async () => {
  await initI18n("fr");
});

function Harness({ initial = "" }: { initial?: string }) {
  const [value, setValue] = useState(initial);
  return (
    <I18nextProvider i18n={i18n}>
      <CodeInput value={value} onChange={setValue} />
      <output data-testid="value">{value}</output>
    </I18nextProvider>
  );
}

const boxes = () => screen.getAllByRole("textbox") as HTMLInputElement[];
const shown = () =>
  boxes()
    .map((box) => box.value)
    .join(",");

describe("Code input", () => {
  it("moves on while typing, drops non-digits and keeps the focus on the last box", async () => {
    const user = userEvent.setup();
    render(<Harness />);
    await user.click(boxes()[0]);
    await user.keyboard("1a2b345");
    expect(shown()).toBe("1,2,3,4,5,");
    expect(boxes()[5]).toHaveFocus();
    await user.keyboard("67");
    expect(screen.getByTestId("value")).toHaveTextContent(/^123457$/);
    expect(boxes()[5]).toHaveFocus();
  });

  it("puts a digit typed after empty boxes in the first empty position", async () => {
    const user = userEvent.setup();
    render(<Harness initial="12" />);
    await user.click(boxes()[4]);
    await user.keyboard("9");
    expect(shown()).toBe("1,2,9,,,");
    expect(boxes()[5]).toHaveFocus();
  });

  it("replaces a box's digit with the new one", async () => {
    const user = userEvent.setup();
    render(<Harness initial="123" />);
    await user.click(boxes()[1]);
    await user.keyboard("{ArrowRight}{ArrowLeft}8");
    expect(shown()).toBe("1,8,3,,,");
    expect(boxes()[2]).toHaveFocus();
  });

  it("goes back with backspace and with the arrows, within the six boxes", async () => {
    const user = userEvent.setup();
    render(<Harness initial="1234" />);
    await user.click(boxes()[4]);
    await user.keyboard("{Backspace}");
    expect(shown()).toBe("1,2,3,,,");
    expect(boxes()[3]).toHaveFocus();
    await user.click(boxes()[1]);
    await user.keyboard("{Backspace}");
    expect(shown()).toBe("1,3,,,,");
    expect(boxes()[1]).toHaveFocus();
    await user.keyboard("{ArrowLeft}{ArrowLeft}{ArrowLeft}");
    expect(boxes()[0]).toHaveFocus();
    await user.keyboard("{Backspace}");
    expect(shown()).toBe("3,,,,,"); // the gap closes, so the first box now holds the 3
    await user.keyboard("{Backspace}{Backspace}");
    expect(shown()).toBe(",,,,,");
    expect(boxes()[0]).toHaveFocus();
    await user.click(boxes()[5]);
    await user.keyboard("{ArrowRight}");
    expect(boxes()[5]).toHaveFocus();
  });

  it.each([
    ["12-34 56", "1,2,3,4,5,6", 5],
    ["code 4 2", "4,2,,,,", 2],
    ["1234567", "1,2,3,4,5,6", 5],
  ])("pasting %j into any box fills %s", async (text, filled, focus) => {
    const user = userEvent.setup();
    render(<Harness initial="9" />);
    await user.click(boxes()[3]);
    await user.paste(text);
    expect(shown()).toBe(filled);
    expect(boxes()[focus]).toHaveFocus();
  });

  it("ignores a paste without digits", async () => {
    const user = userEvent.setup();
    render(<Harness initial="98" />);
    await user.click(boxes()[2]);
    await user.paste("abc");
    expect(shown()).toBe("9,8,,,,");
  });

  it("names every box for screen readers", () => {
    render(<Harness />);
    expect(screen.getByRole("group", { name: "Code de vérification" })).toBeInTheDocument();
    expect(boxes()[2]).toHaveAccessibleName("Chiffre 3 sur 6");
  });
});
