import { CheckCircle2, Clock, MessageSquare, XCircle, type LucideIcon } from "lucide-react";
import { useTranslation } from "react-i18next";
import { StatusPill } from "@/core/widgets";
import { statusLook, type StatusIcon } from "../model/ticket_presentation";
import styles from "./tickets.module.css";

export const STATUS_ICONS: Record<StatusIcon, LucideIcon> = {
  bubble: MessageSquare,
  clock: Clock,
  check: CheckCircle2,
  cross: XCircle,
};

/** The status pill; an unknown status has none. */
export function StatusBadge({ status }: { status: string }) {
  const { t } = useTranslation();
  const look = statusLook(status);
  if (!look.badgeKey) return null;
  return (
    <StatusPill color={look.color} className={styles.statusBadge}>
      {t(look.badgeKey)}
    </StatusPill>
  );
}

export function useTypeLabel() {
  const { t, i18n } = useTranslation();
  return (type: string) =>
    i18n.exists(`tickets:types.${type}`) ? t(`tickets:types.${type}`) : type;
}
