import { AlertTriangle, CheckCircle2, CircleAlert, Info } from "lucide-react";
import type { ReactNode } from "react";
import { useToastStore, type ToastType } from "./store";
import styles from "./ToastStack.module.css";

const icons: Record<ToastType, ReactNode> = {
  error: <CircleAlert aria-hidden="true" />,
  warning: <AlertTriangle aria-hidden="true" />,
  success: <CheckCircle2 aria-hidden="true" />,
  info: <Info aria-hidden="true" />,
};

/** The column of live toasts at the bottom right, oldest on top. */
export function ToastStack() {
  const toasts = useToastStore((state) => state.toasts);
  return (
    <div className={styles.stack} aria-live="polite" aria-relevant="additions">
      {toasts.map((toast) => (
        <div
          key={toast.id}
          className={styles.toast}
          data-type={toast.type}
          data-testid="toast"
          role={toast.type === "error" ? "alert" : "status"}
        >
          <div className={styles.text}>
            <p className={styles.title}>{toast.title}</p>
            {toast.message ? <p className={styles.message}>{toast.message}</p> : null}
          </div>
          <span className={styles.icon}>{icons[toast.type]}</span>
        </div>
      ))}
    </div>
  );
}
