import { ChevronRight, MessageSquare } from "lucide-react";
import { useTranslation } from "react-i18next";
import { formatDate } from "@/core/i18n/format";
import { useSession } from "@/core/session";
import { Badge, Spinner } from "@/core/widgets";
import { useMyTickets } from "../api/my_tickets";
import { hasNewReply, shortTicketId, statusLook } from "../model/ticket_presentation";
import { STATUS_ICONS, StatusBadge, useTypeLabel } from "./StatusBadge";
import { ViewHeader } from "./ViewHeader";
import styles from "./tickets.module.css";

export function ListView({
  projectId,
  onBack,
  onOpen,
}: {
  projectId: string | null;
  onBack(): void;
  onOpen(id: string): void;
}) {
  const { t } = useTranslation("tickets");
  const typeLabel = useTypeLabel();
  const userId = useSession((state) => state.user?.id);
  const { data, isPending } = useMyTickets(projectId);
  const tickets = projectId ? (data ?? []) : [];

  return (
    <section className={styles.view}>
      <ViewHeader onBack={onBack}>
        <h1 className={styles.viewTitle}>{t("list.title")}</h1>
        <span className={styles.count}>{t("list.count", { count: tickets.length })}</span>
      </ViewHeader>
      {projectId && isPending ? (
        <div className={styles.centered}>
          <Spinner size={22} />
        </div>
      ) : tickets.length === 0 ? (
        <div className={styles.empty}>
          <MessageSquare size={36} aria-hidden="true" />
          <p>{t("list.empty")}</p>
        </div>
      ) : (
        <ul className={styles.rows}>
          {tickets.map((ticket) => {
            const look = statusLook(ticket.status);
            const Icon = STATUS_ICONS[look.icon];
            return (
              <li key={ticket.id}>
                <button type="button" className={styles.row} onClick={() => onOpen(ticket.id)}>
                  <span
                    className={styles.rowTile}
                    style={{
                      color: look.color,
                      background: `${look.color}1a`,
                      borderColor: `${look.color}40`,
                    }}
                  >
                    <Icon size={18} aria-hidden="true" />
                  </span>
                  <span className={styles.rowMain}>
                    <span className={styles.rowTop}>
                      <span className={styles.rowType}>{typeLabel(ticket.type)}</span>
                      <StatusBadge status={ticket.status} />
                      {hasNewReply(ticket, userId) && (
                        <Badge variant="accent" dot>
                          {t("list.newBadge")}
                        </Badge>
                      )}
                    </span>
                    <span className={styles.rowText}>{ticket.description}</span>
                  </span>
                  <span className={styles.rowMeta}>
                    <span className={styles.mono}>{shortTicketId(ticket.id)}</span>
                    <span>{formatDate(ticket.createdAt)}</span>
                  </span>
                  <ChevronRight size={18} className={styles.chevron} aria-hidden="true" />
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}
