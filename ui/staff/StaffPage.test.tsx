import { screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it } from "vitest";
import { resetSession, useSession } from "@/core/session";
import { renderScreen } from "@/core/testing/render";
import { StaffPage } from "./StaffPage";

afterEach(() => resetSession());

function renderAt(role: string | null) {
  useSession.setState({
    user: { id: "u", username: "x", role } as never,
    isAuthenticated: true,
    isInitialized: true,
  });
  return renderScreen({ path: "/staff", element: <StaffPage /> }).router;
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
      expect(await screen.findByTestId("landed")).toHaveTextContent("/hub");
      expect(router.state.historyAction).toBe("REPLACE");
      expect(router.state.location.pathname).toBe("/hub");
    },
  );
});
