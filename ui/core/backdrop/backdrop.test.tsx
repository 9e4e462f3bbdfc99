import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { BACKGROUND_PICTURES, randomBackground } from "./pictures";
import { PageBackdrop } from "./PageBackdrop";
import { DEFAULT_BACKDROP, PageBackdropConfig, useBackdropStore } from "./store";

beforeEach(() => {
  vi.useFakeTimers();
  useBackdropStore.setState({ config: DEFAULT_BACKDROP, owner: 0 });
});
afterEach(() => vi.useRealTimers());

const pictures = () => Array.from(screen.getByTestId("page-backdrop").querySelectorAll("img"));

describe("page backdrop", () => {
  it("gives a page that sets only the soft tone the default colour and no picture", () => {
    render(
      <>
        <PageBackdropConfig tone="soft" />
        <PageBackdrop />
      </>,
    );
    expect(useBackdropStore.getState().config).toEqual({
      backgroundColor: "#050505",
      backgroundSrc: null,
      tone: "soft",
    });
    expect(screen.getByTestId("page-backdrop")).toHaveStyle({ backgroundColor: "#050505" });
    expect(pictures()).toHaveLength(0);
  });

  it("cross-fades a new picture and drops the old one, and resets when the page goes", () => {
    const { rerender } = render(
      <>
        <PageBackdropConfig tone="hero" backgroundSrc="a.png" backgroundColor="#101010" />
        <PageBackdrop />
      </>,
    );
    expect(pictures().map((img) => img.getAttribute("src"))).toEqual(["a.png"]);

    rerender(
      <>
        <PageBackdropConfig tone="hero" backgroundSrc="b.png" backgroundColor="#101010" />
        <PageBackdrop />
      </>,
    );
    expect(pictures().map((img) => img.getAttribute("src"))).toEqual(["a.png", "b.png"]);
    act(() => {
      vi.advanceTimersByTime(700);
    });
    expect(pictures().map((img) => img.getAttribute("src"))).toEqual(["b.png"]);

    rerender(<PageBackdrop />);
    expect(useBackdropStore.getState().config).toEqual(DEFAULT_BACKDROP);
    expect(pictures()).toHaveLength(0);
  });

  it("hides a picture that fails to load", () => {
    render(
      <>
        <PageBackdropConfig tone="soft" backgroundSrc="missing.png" />
        <PageBackdrop />
      </>,
    );
    const [img] = pictures();
    act(() => {
      img.dispatchEvent(new Event("error"));
    });
    expect(img).toHaveClass("failed");
  });
});

describe("random background picture", () => {
  it.each([
    [0, 0],
    [0.2499, 0],
    [0.25, 1],
    [0.5, 2],
    [0.9999, 3],
  ])("draw %f picks picture %i", (draw, index) => {
    expect(randomBackground(() => draw)).toBe(BACKGROUND_PICTURES[index]);
  });

  it("offers the four numbered pictures", () => {
    expect(BACKGROUND_PICTURES.map((src) => src.match(/background_0\d/)?.[0])).toEqual([
      "background_01",
      "background_02",
      "background_03",
      "background_04",
    ]);
  });
});
