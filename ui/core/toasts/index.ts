export { DEFAULT_TOAST_DURATION, toast, useToastStore, type Toast, type ToastType } from "./store";
export { ToastStack } from "./ToastStack";
