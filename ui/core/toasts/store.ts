import { create } from "zustand";
import { onAccountChange } from "../session";

export type ToastType = "error" | "warning" | "success" | "info";

export interface Toast {
  id: string;
  type: ToastType;
  title: string;
  message?: string;
  /** Life time in ms. */
  duration?: number;
}

export const DEFAULT_TOAST_DURATION = 4500;

interface ToastState {
  /** Live toasts, oldest first. */
  toasts: Toast[];
  addToast(toast: Omit<Toast, "id">): string;
  removeToast(id: string): void;
}

// The counter lives for the whole interface, so ids never repeat even after the list empties.
let counter = 0;

export const useToastStore = create<ToastState>()((set) => ({
  toasts: [],
  addToast(toast) {
    counter += 1;
    const id = `toast-${counter}`;
    set((state) => ({ toasts: [...state.toasts, { ...toast, id }] }));
    // Each toast owns its removal timer; there is no way to dismiss one early from the interface.
    setTimeout(
      () => useToastStore.getState().removeToast(id),
      toast.duration ?? DEFAULT_TOAST_DURATION,
    );
    return id;
  },
  removeToast(id) {
    set((state) => {
      if (!state.toasts.some((toast) => toast.id === id)) return state;
      return { toasts: state.toasts.filter((toast) => toast.id !== id) };
    });
  },
}));

// A message is for the account it was shown to; the next account does not inherit it.
onAccountChange(() => useToastStore.setState({ toasts: [] }));

function shorthand(type: ToastType) {
  return (title: string, message?: string) =>
    useToastStore.getState().addToast({ type, title, message });
}

/** What views call to report an outcome. */
export const toast = {
  error: shorthand("error"),
  warning: shorthand("warning"),
  success: shorthand("success"),
  info: shorthand("info"),
};
