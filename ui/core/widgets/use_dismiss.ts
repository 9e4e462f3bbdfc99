import { useEffect, useRef, type RefObject } from "react";

export type DismissCause = "outside" | "escape";

/**
 * Closes a drop-down or panel that is not modal: a press outside every element of `inside`, or
 * Escape anywhere, calls `onDismiss` with what caused it, while `open`. An Escape a dialog over it
 * has taken is not its own.
 */
export function useDismiss(
  open: boolean,
  onDismiss: (cause: DismissCause) => void,
  inside: readonly RefObject<HTMLElement | null>[],
): void {
  const onDismissRef = useRef(onDismiss);
  onDismissRef.current = onDismiss;
  const insideRef = useRef(inside);
  insideRef.current = inside;

  useEffect(() => {
    if (!open) return;
    const onPointerDown = (event: PointerEvent) => {
      const target = event.target as Node | null;
      if (insideRef.current.some((ref) => ref.current?.contains(target))) return;
      onDismissRef.current("outside");
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape" && !event.defaultPrevented) onDismissRef.current("escape");
    };
    document.addEventListener("pointerdown", onPointerDown);
    document.addEventListener("keydown", onKeyDown);
    return () => {
      document.removeEventListener("pointerdown", onPointerDown);
      document.removeEventListener("keydown", onKeyDown);
    };
  }, [open]);
}
