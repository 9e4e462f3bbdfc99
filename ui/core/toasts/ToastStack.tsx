import { AlertTriangle, CheckCircle2, CircleAlert, Info } from "lucide-react";
import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { useToastStore, type ToastType } from "./store";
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

  // The toasts sit in two live regions that are always in the page, so that a toast added to one is
  // read out: errors interrupt, the other kinds wait for a pause. The regions take no box of their
  // own, and each toast keeps its place in the column by the order it came in. They carry no alert
  // or status role, which belong to the views' own messages; a toast's leaving is not announced.
  const region = (urgent: boolean) =>
    toasts.map((toast, index) =>
      (toast.type === "error") === urgent ? (
        <div
          key={toast.id}
          className={styles.toast}
          style={{ order: index }}
          data-type={toast.type}
          data-testid="toast"
        >
          <div className={styles.text}>
            <p className={styles.title}>{toast.title}</p>
            {toast.message ? <p className={styles.message}>{toast.message}</p> : null}
          </div>
          <span className={styles.icon}>{icons[toast.type]}</span>
        </div>
      ) : null,
    );

  return (
    <div
      ref={stack}
      className={styles.stack}
      style={lift ? { transform: `translateY(-${lift}px)` } : undefined}
      data-testid="toast-stack"
    >
      <div
        className={styles.region}
        aria-live="assertive"
        aria-atomic="false"
        aria-relevant="additions"
        data-testid="toast-announcer-urgent"
      >
        {region(true)}
      </div>
      <div
        className={styles.region}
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
