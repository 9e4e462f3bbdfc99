import { MessageSquare, Plus } from "lucide-react";
import { useTranslation } from "react-i18next";
import styles from "./tickets.module.css";

export function HomeView({ onList, onCreate }: { onList(): void; onCreate(): void }) {
  const { t } = useTranslation("tickets");
  return (
    <section className={styles.home}>
      <header className={styles.homeHeader}>
        <h1 className={styles.title}>{t("home.title")}</h1>
        <p className={styles.subtitle}>{t("home.subtitle")}</p>
      </header>
      <div className={styles.homeCards}>
        <button type="button" className={styles.homeCard} onClick={onList}>
          <span className={styles.homeIcon} aria-hidden="true">
            <MessageSquare size={34} />
          </span>
          <span className={styles.homeCardTitle}>{t("home.cards.myTickets.title")}</span>
          <span className={styles.homeCardText}>{t("home.cards.myTickets.description")}</span>
        </button>
        <button
          type="button"
          className={`${styles.homeCard} ${styles.homeCardWarm}`}
          onClick={onCreate}
        >
          <span className={styles.homeIcon} aria-hidden="true">
            <Plus size={34} />
          </span>
          <span className={styles.homeCardTitle}>{t("home.cards.newTicket.title")}</span>
          <span className={styles.homeCardText}>{t("home.cards.newTicket.description")}</span>
        </button>
      </div>
    </section>
  );
}
