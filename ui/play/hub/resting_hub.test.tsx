import { http, HttpResponse } from "msw";
import { Profiler } from "react";
import { screen, waitFor } from "@testing-library/react";
import { beforeEach, expect, test } from "vitest";
import { FAKE_GAME_FOLDER } from "@/core/bridge/browser_transport";
import { userRecord } from "@/core/testing/fixtures";
import { API, server } from "@/core/testing/server";
import { renderScreen } from "@/core/testing/render";
import { useSession } from "@/core/session";
import { SignedInLayout } from "@/core/sidebar";
import { project, resetStores, serveWorld, type World } from "../testing/world";
import { HubPage } from "./HubPage";

let commits = 0;

/** The hub drawn, every read answered and every commit it caused so far counted. */
async function restingHub(world: World) {
  resetStores(world.user);
  serveWorld(world);
  server.use(
    http.get(`${API}/notifications`, () =>
      HttpResponse.json({
        unread: 1,
        items: [
          { id: "n1", title: "Bienvenue", message: "Salut", createdAt: "2026-05-01T12:00:00Z" },
        ],
      }),
    ),
    http.get(`${API}/shop/me`, () => HttpResponse.json({ creditBalance: 1200 })),
  );
  await window.api.store.set("gamePath", FAKE_GAME_FOLDER);
  const view = renderScreen({
    path: "/hub",
    element: (
      <Profiler id="signed-in" onRender={() => void commits++}>
        <SignedInLayout>
          <HubPage />
        </SignedInLayout>
      </Profiler>
    ),
  });
  await waitFor(() => expect(screen.getByTestId("play-button")).toBeEnabled());
  await waitFor(() => expect(view.queryClient.isFetching()).toBe(0));
  return view;
}

/** Every timed read of the resting hub once more: the User record and each query it shows. */
async function tickEveryRead(queryClient: import("@tanstack/react-query").QueryClient) {
  await useSession.getState().refreshUser();
  await queryClient.refetchQueries({ type: "active" });
  await waitFor(() => expect(queryClient.isFetching()).toBe(0));
}

beforeEach(() => {
  commits = 0;
});

test("a tick of every read that brings the same data commits nothing on the hub", async () => {
  const world: World = { projects: [project()], user: userRecord() };
  const { queryClient } = await restingHub(world);
  const before = commits;
  const heldUser = useSession.getState().user;

  await tickEveryRead(queryClient);
  await tickEveryRead(queryClient);

  expect(commits).toBe(before);
  expect(useSession.getState().user).toBe(heldUser);
});

test("a tick that brings a changed User record is drawn", async () => {
  const world: World = { projects: [project()], user: userRecord() };
  const { queryClient } = await restingHub(world);
  const before = commits;

  world.user = userRecord({ username: "Aline" });
  await tickEveryRead(queryClient);

  expect(commits).toBeGreaterThan(before);
  expect(useSession.getState().user?.username).toBe("Aline");
});
