import { useTranslation } from "react-i18next";
import type { ServerStatus } from "../model/queue";
import styles from "./Hub.module.css";

export function ServerPill({ status }: { status: ServerStatus }) {
  const { t } = useTranslation();
  return (
    <div className={styles.pill} data-testid="server-pill">
      <span
        className={styles.pillDot}
        data-status-dot
        style={{ background: status.online ? "#22c55e" : "#6b7280" }}
        aria-hidden="true"
      />
      <span>{t(status.online ? "hub:server.online" : "hub:server.offline")}</span>
      {status.online && (
        <>
          <span className={styles.pillSep} aria-hidden="true">
            ·
          </span>
          <span className={styles.pillCount}>
            {status.players}/{status.maxPlayers}
          </span>
        </>
      )}
    </div>
  );
}
