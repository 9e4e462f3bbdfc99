import type { MutationStatus } from "@tanstack/react-query";
import { act, renderHook, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { runBeforeWindowClose } from "@/core/shell";
import { draftKey } from "../model/answer_draft";
import { useAnswerDraft } from "./use_answer_draft";

const server = [{ fieldId: "motivation", valueText: "Depuis le serveur" }];
afterEach(() => vi.useRealTimers());

describe("answer draft", () => {
  it("takes the stored draft of the same user and application over the server's answers", async () => {
    await window.api.store.set(draftKey("app-1"), {
      userId: "u1",
      applicationId: "app-1",
      answers: { motivation: { fieldId: "motivation", valueText: "Brouillon" } },
      updatedAt: 1,
    });
    const { result } = renderHook(() => useAnswerDraft("app-1", "u1", server, "idle"));
    await waitFor(() => expect(result.current.ready).toBe(true));
    expect(result.current.answers.motivation.valueText).toBe("Brouillon");
  });

  it.each([
    ["another user", { userId: "u2", applicationId: "app-1" }],
    ["another application", { userId: "u1", applicationId: "app-9" }],
  ])("ignores a draft of %s and seeds from the server", async (_label, owner) => {
    await window.api.store.set(draftKey("app-1"), {
      ...owner,
      answers: { motivation: { fieldId: "motivation", valueText: "Pas à moi" } },
      updatedAt: 1,
    });
    const { result } = renderHook(() => useAnswerDraft("app-1", "u1", server, "idle"));
    await waitFor(() => expect(result.current.ready).toBe(true));
    expect(result.current.answers.motivation.valueText).toBe("Depuis le serveur");
  });

  it("saves 350 ms after the last change and deletes the key once the answers are empty", async () => {
    const { result } = renderHook(() => useAnswerDraft("app-1", "u1", [], "idle"));
    await waitFor(() => expect(result.current.ready).toBe(true));
    vi.useFakeTimers();
    act(() => result.current.setAnswers({ age: { fieldId: "age", valueNumber: 21 } }));
    await act(async () => vi.advanceTimersByTime(200));
    act(() => result.current.setAnswers({ age: { fieldId: "age", valueNumber: 22 } }));
    await act(async () => vi.advanceTimersByTime(349));
    expect(await window.api.store.get(draftKey("app-1"))).toBeUndefined();
    await act(async () => vi.advanceTimersByTime(1));
    vi.useRealTimers();
    await waitFor(async () =>
      expect(await window.api.store.get(draftKey("app-1"))).toMatchObject({
        userId: "u1",
        applicationId: "app-1",
        answers: { age: { valueNumber: 22 } },
      }),
    );
    act(() => result.current.setAnswers({}));
    await waitFor(async () =>
      expect(await window.api.store.get(draftKey("app-1"))).toBeUndefined(),
    );
  });

  it("saves at once when a submit starts and saves nothing once the server accepted it", async () => {
    const { result, rerender } = renderHook(
      ({ status }) => useAnswerDraft("app-1", "u1", [], status),
      {
        initialProps: { status: "idle" as MutationStatus },
      },
    );
    await waitFor(() => expect(result.current.ready).toBe(true));
    vi.useFakeTimers();
    act(() => result.current.setAnswers({ age: { fieldId: "age", valueNumber: 21 } }));
    rerender({ status: "pending" });
    vi.useRealTimers();
    await waitFor(async () =>
      expect(await window.api.store.get(draftKey("app-1"))).toMatchObject({
        answers: { age: { valueNumber: 21 } },
      }),
    );
    // The accepted submit deletes the draft; a change after it (or a save left pending) brings nothing back.
    await window.api.store.delete(draftKey("app-1"));
    vi.useFakeTimers();
    rerender({ status: "success" });
    act(() => result.current.setAnswers({ age: { fieldId: "age", valueNumber: 22 } }));
    await act(async () => vi.advanceTimersByTime(1000));
    vi.useRealTimers();
    expect(await window.api.store.get(draftKey("app-1"))).toBeUndefined();
  });

  describe("an answer typed just before leaving is written", () => {
    const typed = { age: { fieldId: "age", valueNumber: 30 } };
    const stored = () => window.api.store.get<{ answers: unknown }>(draftKey("app-1"));

    it.each([
      ["the form closes", (view: { unmount(): void }) => view.unmount()],
      [
        "the window is closed from the title bar",
        async () => {
          await runBeforeWindowClose();
        },
      ],
      [
        "the page goes away",
        () => {
          window.dispatchEvent(new Event("pagehide"));
        },
      ],
    ])("when %s", async (_when, leave) => {
      const view = renderHook(() => useAnswerDraft("app-1", "u1", [], "idle"));
      await waitFor(() => expect(view.result.current.ready).toBe(true));
      vi.useFakeTimers();
      act(() => view.result.current.setAnswers(typed));
      await act(async () => vi.advanceTimersByTime(100));
      vi.useRealTimers();
      await leave(view);
      await waitFor(async () => expect((await stored())?.answers).toEqual(typed));
    });

    it("under the previous application's key when the form moves to another", async () => {
      const view = renderHook(({ id }) => useAnswerDraft(id, "u1", [], "idle"), {
        initialProps: { id: "app-1" },
      });
      await waitFor(() => expect(view.result.current.ready).toBe(true));
      vi.useFakeTimers();
      act(() => view.result.current.setAnswers(typed));
      vi.useRealTimers();
      view.rerender({ id: "app-2" });
      await waitFor(async () => expect((await stored())?.answers).toEqual(typed));
      expect(await window.api.store.get(draftKey("app-2"))).toBeUndefined();
    });
  });

  it("empties the answers once the server accepted the submit", async () => {
    const view = renderHook(({ status }) => useAnswerDraft("app-1", "u1", server, status), {
      initialProps: { status: "idle" as MutationStatus },
    });
    await waitFor(() => expect(view.result.current.ready).toBe(true));
    expect(view.result.current.answers).not.toEqual({});
    view.rerender({ status: "pending" });
    view.rerender({ status: "success" });
    await waitFor(() => expect(view.result.current.answers).toEqual({}));
  });
});
