import type { MutationStatus } from "@tanstack/react-query";
import { act, renderHook, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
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
});
