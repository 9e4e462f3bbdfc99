import { render } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, describe, expect, test, vi } from "vitest";
import { releaseMediaOnRemoval } from "./media_release";

afterEach(() => vi.restoreAllMocks());

describe("a video that leaves the page", () => {
  test("lets its media go; one that stays (a re-run of the ref) keeps it", async () => {
    const load = vi.spyOn(HTMLMediaElement.prototype, "load").mockImplementation(() => {});
    vi.spyOn(HTMLMediaElement.prototype, "pause").mockImplementation(() => {});
    const view = render(
      <StrictMode>
        <video ref={releaseMediaOnRemoval} src="clip.mp4" data-testid="clip" />
      </StrictMode>,
    );
    const video = view.getByTestId("clip") as HTMLVideoElement;
    await Promise.resolve();
    expect(video.getAttribute("src")).toBe("clip.mp4");
    expect(load).not.toHaveBeenCalled();
    view.unmount();
    await vi.waitFor(() => expect(load).toHaveBeenCalledTimes(1));
    expect(video.hasAttribute("src")).toBe(false);
  });
});
