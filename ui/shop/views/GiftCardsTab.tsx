import { Ticket } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { OwnedGiftCard } from "@/core/api/records";
import { formatDate, formatNumber } from "@/core/i18n/format";
import { Button, TextField } from "@/core/widgets";
import { useRedeemGiftCard } from "../api/redeem_gift_card";
import { canRedeem, giftCardStatusLook, normaliseGiftCode } from "../model/gift_card";
import { OrderStatusPill } from "./OrderStatusPill";
import styles from "./shop.module.css";

export function GiftCardsTab({ cards }: { cards: readonly OwnedGiftCard[] }) {
  const { t } = useTranslation("boutique");
  const [code, setCode] = useState("");
  const redeem = useRedeemGiftCard(() => setCode(""));

  return (
    <div className={styles.giftCards}>
      <section className={styles.redeemPanel}>
        <h2>{t("giftCards.activateTitle")}</h2>
        <p>{t("giftCards.activateDescription")}</p>
        <TextField
          aria-label={t("giftCards.activateTitle")}
          placeholder="ABCD-EFGH-IJKL"
          value={code}
          mono
          onChange={(event) => setCode(normaliseGiftCode(event.target.value))}
        />
        <Button
          variant="primary"
          disabled={!canRedeem(code, redeem.isPending)}
          onClick={() => redeem.mutate(code)}
        >
          {redeem.isPending ? t("giftCards.activating") : t("giftCards.activateButton")}
        </Button>
      </section>
      <section className={styles.ownedCards}>
        {cards.length === 0 ? (
          <div className={styles.empty}>
            <Ticket size={30} aria-hidden="true" />
            <p>{t("giftCards.empty")}</p>
          </div>
        ) : (
          cards.map((card) => {
            const look = giftCardStatusLook(card.status);
            return (
              <button
                type="button"
                key={card.id}
                className={styles.ownedCard}
                title={t("giftCards.copyTooltip")}
                // A refused clipboard write is ignored: nothing to tell the user.
                onClick={() => void navigator.clipboard?.writeText(card.code).catch(() => {})}
              >
                <span className={styles.ownedCode}>{card.code}</span>
                <span className={styles.dim}>
                  {t("giftCards.createdOn", { date: formatDate(card.createdAt) })}
                </span>
                <OrderStatusPill look={look} status={card.status} />
                <span>
                  {t("giftCards.creditsAmount", { amount: formatNumber(card.initialCredits) })}
                </span>
                <span className={styles.dim}>
                  {t("giftCards.remainingBalance", { amount: String(card.remainingCredits) })}
                </span>
                {card.message && <span className={styles.ownedMessage}>{card.message}</span>}
              </button>
            );
          })
        )}
      </section>
    </div>
  );
}
