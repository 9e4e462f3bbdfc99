import { Ban, Info } from "lucide-react";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import type { BanRecord } from "@/core/api/records";
import { usePageVisible } from "@/core/visibility";
import { IconButton } from "@/core/widgets";
import { banRemaining } from "../model/ban_time";
import styles from "./Hub.module.css";

export function isPermanent(ban: BanRecord): boolean {
  return !ban.expiresAt;
}

/** Re-renders once a minute so a remaining time on screen does not go stale; still while hidden. */
export function useMinuteClock(active: boolean): number {
  const [now, setNow] = useState(() => Date.now());
  const visible = usePageVisible();
  useEffect(() => {
    if (!active || !visible) return;
    setNow(Date.now());
    const timer = setInterval(() => setNow(Date.now()), 60_000);
    return () => clearInterval(timer);
  }, [active, visible]);
  return active ? Math.max(now, Date.now()) : now;
}

export function RemainingTime({ expiresAt, now }: { expiresAt: string; now: number }) {
  const { t } = useTranslation();
  const remaining = banRemaining(expiresAt, now);
  return <>{t(remaining.key, remaining.values)}</>;
}

export function BanPanel({ ban, onDetails }: { ban: BanRecord; onDetails(): void }) {
  const { t } = useTranslation();
  const permanent = isPermanent(ban);
  const now = useMinuteClock(!permanent);
  const title = t(permanent ? "hub:ban.permanent" : "hub:ban.temporary");
  return (
    <section className={styles.banPanel} data-testid="ban-panel">
      <span className={styles.banIcon} aria-hidden="true">
        <Ban size={20} />
      </span>
      <div className={styles.banText}>
        <div className={styles.banTitle}>{title}</div>
        {!permanent && (
          <div className={styles.banRemaining}>
            <RemainingTime expiresAt={ban.expiresAt!} now={now} />
          </div>
        )}
      </div>
      <IconButton label={title} icon={<Info size={17} />} variant="subtle" onClick={onDetails} />
    </section>
  );
}
