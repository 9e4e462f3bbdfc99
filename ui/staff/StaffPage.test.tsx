import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { I18nextProvider } from "react-i18next";
import { createMemoryRouter, RouterProvider } from "react-router";
import { afterEach, describe, expect, it } from "vitest";
import { i18n, initI18n } from "@/core/i18n";
import { resetSession, useSession } from "@/core/session";
import { StaffPage } from "./StaffPage";

afterEach(() => resetSession());

function renderAt(role: string | null) {
  initI18n("fr");
  useSession.setState({
    user: { id: "u", username: "x", role } as never,
    isAuthenticated: true,
    isInitialized: true,
  });
  const router = createMemoryRouter(
    [
      { path: "/staff", element: <StaffPage /> },
      { path: "/hub", element: <p>hub</p> },
    ],
    { initialEntries: ["/hub", "/staff"], initialIndex: 1 },
  );
  render(
    <I18nextProvider i18n={i18n}>
      <RouterProvider router={router} />
    </I18nextProvider>,
  );
  return router;
}

describe("staff page", () => {
  it("lets a lower-case staff role in and opens the panel on every press", async () => {
    const user = userEvent.setup();
    renderAt("moderator");
    const open = screen.getByRole("button", { name: "Ouvrir le Panel Admin" });
    await user.click(open);
    await user.click(open);
    expect(window.__tarnwickStandIn!.openedUrls()).toEqual([
      "http://site.test/panel/admin/",
      "http://site.test/panel/admin/",
    ]);
    expect(screen.getByText("Administration centralisée")).toBeInTheDocument();
  });

  it.each([["PLAYER"], [null]])(
    "sends role %s to the hub without a history entry",
    async (role) => {
      const router = renderAt(role);
      expect(await screen.findByText("hub")).toBeInTheDocument();
      expect(router.state.historyAction).toBe("REPLACE");
      expect(router.state.location.pathname).toBe("/hub");
    },
  );
});
