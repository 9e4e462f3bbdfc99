import { AlertTriangle, CheckCircle2, CircleAlert, Info } from "lucide-react";
import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { useToastStore, type Toast, type ToastType } from "./store";
import styles from "./ToastStack.module.css";

const icons: Record<ToastType, ReactNode> = {
  error: <CircleAlert aria-hidden="true" />,
  warning: <AlertTriangle aria-hidden="true" />,
  success: <CheckCircle2 aria-hidden="true" />,
  info: <Info aria-hidden="true" />,
};

/** Gap kept between a lifted stack and the control it would have covered, in px. */
const CLEARANCE_PX = 10;

/** The control the user last worked with: the focused one, or the last one focused before a disabled state dropped it. */
function useLastControl() {
  const last = useRef<HTMLElement | null>(null);
  useEffect(() => {
    const onFocus = (event: FocusEvent) => {
      if (event.target instanceof HTMLElement) last.current = event.target;
    };
    document.addEventListener("focusin", onFocus);
    return () => document.removeEventListener("focusin", onFocus);
  }, []);
  return () => {
    const active = document.activeElement;
    if (active instanceof HTMLElement && active !== document.body) return active;
    return last.current?.isConnected ? last.current : null;
  };
}

/**
 * The column of live toasts at the bottom right, oldest on top. A toast never hides the control that
 * raised it: when the column would cover the control last worked with, it rises above that control
 * for as long as toasts are shown.
 */
export function ToastStack() {
  const toasts = useToastStore((state) => state.toasts);
  const stack = useRef<HTMLDivElement>(null);
  const lastControl = useLastControl();
  const [lift, setLift] = useState(0);

  useLayoutEffect(() => {
    const column = stack.current;
    if (toasts.length === 0 || !column) {
      setLift(0);
      return;
    }
    const control = lastControl();
    if (!control || column.contains(control)) return;
    const spot = control.getBoundingClientRect();
    const drawn = column.getBoundingClientRect();
    // Where the column sits without a lift.
    const bottom = drawn.bottom + lift;
    const top = bottom - drawn.height;
    const covers =
      spot.left < drawn.right && spot.right > drawn.left && spot.top < bottom && spot.bottom > top;
    setLift(covers ? Math.max(0, bottom - spot.top + CLEARANCE_PX) : 0);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [toasts]);

  return (
    <>
      {/* The drawn column is for the eyes; screen readers hear the same toasts through the regions below. */}
      <div
        ref={stack}
        className={styles.stack}
        style={lift ? { transform: `translateY(-${lift}px)` } : undefined}
        aria-hidden="true"
        data-testid="toast-stack"
      >
        {toasts.map((toast) => (
          <div key={toast.id} className={styles.toast} data-type={toast.type} data-testid="toast">
            <div className={styles.text}>
              <p className={styles.title}>{toast.title}</p>
              {toast.message ? <p className={styles.message}>{toast.message}</p> : null}
            </div>
            <span className={styles.icon}>{icons[toast.type]}</span>
          </div>
        ))}
      </div>
      <ToastAnnouncer toasts={toasts} />
    </>
  );
}

/**
 * Two live regions that are always in the page, so that a toast added to them is read out: errors
 * interrupt, the other kinds wait for a pause. They carry no alert or status role, which belong to
 * the views' own messages. Each toast is read once, when it comes; its leaving
 * is not announced.
 */
function ToastAnnouncer({ toasts }: { toasts: readonly Toast[] }) {
  const spoken = (toast: Toast) =>
    toast.message ? `${toast.title}. ${toast.message}` : toast.title;
  const region = (urgent: boolean) =>
    toasts
      .filter((toast) => (toast.type === "error") === urgent)
      .map((toast) => <p key={toast.id}>{spoken(toast)}</p>);
  return (
    <div className="visually-hidden">
      <div
        aria-live="assertive"
        aria-atomic="false"
        aria-relevant="additions"
        data-testid="toast-announcer-urgent"
      >
        {region(true)}
      </div>
      <div
        aria-live="polite"
        aria-atomic="false"
        aria-relevant="additions"
        data-testid="toast-announcer-polite"
      >
        {region(false)}
      </div>
    </div>
  );
}
