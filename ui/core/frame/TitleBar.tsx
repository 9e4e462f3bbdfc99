import { Minus, X } from "lucide-react";
import type { MouseEvent } from "react";
import { useTranslation } from "react-i18next";
import { invokeHost } from "../bridge";
import { runBeforeWindowClose } from "../shell/before_window_close";
import styles from "./TitleBar.module.css";

function startDragging(event: MouseEvent<HTMLDivElement>) {
  if (event.button !== 0) return;
  // The host moves the window itself from here on; a refusal only means no drag on this platform.
  invokeHost("window_start_dragging").catch(() => {});
}

/** The window has no system title bar: a drag strip along the top and the two window buttons. */
export function TitleBar() {
  const { t } = useTranslation();
  const minimize = t("layout:titleBar.minimize");
  const close = t("common:actions.close");
  return (
    <>
      <div
        className={styles.dragStrip}
        onMouseDown={startDragging}
        data-testid="drag-strip"
        aria-hidden="true"
      />
      <div className={styles.buttons} data-testid="title-bar-buttons">
        <button
          type="button"
          className={styles.button}
          aria-label={minimize}
          title={minimize}
          onClick={() => void window.api.window.minimize().catch(() => {})}
        >
          <Minus aria-hidden="true" />
        </button>
        <button
          type="button"
          className={`${styles.button} ${styles.close}`}
          aria-label={close}
          title={close}
          onClick={() =>
            void runBeforeWindowClose()
              .then(() => window.api.window.close())
              .catch(() => {})
          }
        >
          <X aria-hidden="true" />
        </button>
      </div>
    </>
  );
}
