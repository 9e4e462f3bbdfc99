import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PageTransition } from "./PageTransition";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const stage = () => screen.getByTestId("page-transition");

function show(key: string) {
  return <PageTransition transitionKey={key}>{<p>{key}</p>}</PageTransition>;
}

describe("PageTransition", () => {
  it("keeps the old view until the swap, then settles and goes idle", () => {
    const { rerender } = render(show("/hub"));
    expect(stage().dataset.phase).toBe("idle");

    rerender(show("/boutique"));
    expect(stage().dataset.phase).toBe("changing");
    expect(screen.getByText("/hub")).toBeInTheDocument();

    act(() => {
      vi.advanceTimersByTime(260);
    });
    expect(screen.getByText("/boutique")).toBeInTheDocument();
    expect(screen.queryByText("/hub")).toBeNull();
    expect(stage().dataset.phase).toBe("changing");

    act(() => {
      vi.advanceTimersByTime(130);
    });
    expect(stage().dataset.phase).toBe("settling");
    act(() => {
      vi.advanceTimersByTime(370);
    });
    expect(stage().dataset.phase).toBe("idle");
  });

  it("starts again from the top when the key changes mid-way", () => {
    const { rerender } = render(show("/hub"));
    rerender(show("/boutique"));
    act(() => {
      vi.advanceTimersByTime(200);
    });
    rerender(show("/tickets"));
    act(() => {
      vi.advanceTimersByTime(200);
    });
    // The first swap was cancelled: still the first page, still changing.
    expect(screen.getByText("/hub")).toBeInTheDocument();
    expect(stage().dataset.phase).toBe("changing");
    act(() => {
      vi.advanceTimersByTime(60);
    });
    expect(screen.getByText("/tickets")).toBeInTheDocument();
    act(() => {
      vi.advanceTimersByTime(500);
    });
    expect(stage().dataset.phase).toBe("idle");
  });
});

describe("RouteTransition", () => {
  it("keeps drawing the old route's page until the swap", async () => {
    const { createMemoryRouter, RouterProvider } = await import("react-router");
    const { RouteTransition } = await import("./RouteTransition");
    const router = createMemoryRouter(
      [
        {
          element: <RouteTransition />,
          children: [
            { path: "/a", element: <p>page a</p> },
            { path: "/b", element: <p>page b</p> },
          ],
        },
      ],
      { initialEntries: ["/a"] },
    );
    render(<RouterProvider router={router} />);
    expect(screen.getByText("page a")).toBeInTheDocument();
    await act(() => router.navigate("/b"));
    expect(screen.getByText("page a")).toBeInTheDocument();
    act(() => {
      vi.advanceTimersByTime(260);
    });
    expect(screen.getByText("page b")).toBeInTheDocument();
    expect(screen.queryByText("page a")).toBeNull();
  });
});
