import { ArrowRight, CheckCircle2, LockKeyhole } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Badge, Button } from "@/core/widgets";
import type { CardState } from "./link_state";
import { ServiceLogoTile, type LinkedService } from "./ServiceLogo";
import styles from "./LinkingScreen.module.css";

interface LinkCardProps {
  service: LinkedService;
  title: string;
  state: CardState;
  /** What the card says under its title. */
  text: string;
  onLink(): void;
}

export function LinkCard({ service, title, state, text, onLink }: LinkCardProps) {
  const { t } = useTranslation("linking");
  return (
    <article className={styles.card} data-service={service} data-state={state} aria-label={title}>
      <ServiceLogoTile service={service} locked={state === "locked"} />
      <div className={styles.cardBody}>
        <div className={styles.cardTitleRow}>
          <h2 className={styles.cardTitle}>{title}</h2>
          {state !== "linked" && <Badge variant="warning">{t("requiredBadge")}</Badge>}
        </div>
        <p className={styles.cardText}>{text}</p>
      </div>
      {state === "linked" ? (
        <CheckCircle2 className={styles.cardCheck} size={24} aria-hidden="true" />
      ) : state === "locked" ? (
        <Button size="sm" variant="secondary" disabled icon={<LockKeyhole size={13} />}>
          {t("lockedButton")}
        </Button>
      ) : (
        <Button
          size="sm"
          variant="primary"
          trailingIcon={<ArrowRight size={14} />}
          onClick={onLink}
        >
          {t("linkButton")}
        </Button>
      )}
    </article>
  );
}
