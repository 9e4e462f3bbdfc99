import bg1 from "@assets/background/background_01.png";
import bg2 from "@assets/background/background_02.png";
import bg3 from "@assets/background/background_03.png";
import character from "@assets/characters/character_2.png";
import { Gift, ShoppingCart, Zap } from "lucide-react";
import type { MouseEvent } from "react";
import { useTranslation } from "react-i18next";
import type { ShopProduct } from "@/core/api/records";
import { formatMoney } from "@/core/i18n/format";
import { COIN_SCALE } from "../model/coin_pile";
import type { PurchaseMode } from "../model/gift";
import { paletteFor } from "../model/palette";
import {
  badgeText,
  durationText,
  fastPassRankColor,
  fastPassTitle,
  productTier,
} from "../model/product_text";
import { CoinPile } from "./CoinPile";
import { Quillets } from "./Quillets";
import styles from "./shop.module.css";

const FAST_PASS_BACKGROUNDS = [bg1, bg2, bg3];

export interface CardProps {
  product: ShopProduct;
  position: number;
  onOpen(product: ShopProduct, mode: PurchaseMode): void;
}

/**
 * The gift and add buttons of a card; they open the product dialog, never the cart directly. Their
 * tooltips are drawn by the page (`data-tooltip`), not the system's, which would stay over the dialog.
 */
function CardActions({ product, onOpen }: Omit<CardProps, "position">) {
  const { t } = useTranslation("boutique");
  const press = (mode: PurchaseMode) => (event: MouseEvent) => {
    event.stopPropagation();
    onOpen(product, mode);
  };
  return (
    <span className={styles.cardActions}>
      <button
        type="button"
        className={styles.cardIconButton}
        data-tooltip={t("tooltips.gift")}
        aria-label={t("tooltips.gift")}
        onClick={press("gift")}
      >
        <Gift size={16} aria-hidden="true" />
      </button>
      <button
        type="button"
        className={`${styles.cardIconButton} ${styles.cardAdd}`}
        data-tooltip={t("tooltips.add")}
        aria-label={t("tooltips.add")}
        onClick={press("self")}
      >
        <ShoppingCart size={16} aria-hidden="true" />
      </button>
    </span>
  );
}

/** The whole card opens the product: a button under the card's content, the card's own actions above it. */
function CardHit({ name, onOpen }: { name: string; onOpen(): void }) {
  return <button type="button" className={styles.cardHit} aria-label={name} onClick={onOpen} />;
}

export function CreditPackCard({ product, position, onOpen }: CardProps) {
  const tier = productTier(product, position);
  const palette = paletteFor(product, tier);
  const badge = badgeText(product);
  const open = () => onOpen(product, "self");
  return (
    <article
      className={styles.packCard}
      style={{ borderColor: palette.soft }}
      data-product={product.id}
    >
      <CardHit name={product.name} onOpen={open} />
      <div className={styles.packArt}>
        <CoinPile tier={tier} scale={COIN_SCALE.card} palette={palette} />
      </div>
      <div className={styles.packFoot}>
        <div className={styles.packLeft}>
          <span className={styles.packAmount}>
            <Quillets amount={product.creditAmount} size={20} />
          </span>
          {badge !== "" && (
            <span className={styles.promo}>
              <Zap size={12} aria-hidden="true" />
              {badge}
            </span>
          )}
        </div>
        <div className={styles.packRight}>
          <span className={styles.price}>{formatMoney(product.priceCents, product.currency)}</span>
          <CardActions product={product} onOpen={onOpen} />
        </div>
      </div>
    </article>
  );
}

export function FastPassCard({ product, position, onOpen }: CardProps) {
  const rank = fastPassRankColor(position);
  const duration = durationText(product);
  const open = () => onOpen(product, "self");
  return (
    <article
      className={styles.passCard}
      style={{ borderColor: `${rank}55`, boxShadow: `0 18px 40px -22px ${rank}` }}
      data-product={product.id}
    >
      <CardHit name={product.name} onOpen={open} />
      <img className={styles.passBackground} src={FAST_PASS_BACKGROUNDS[position % 3]} alt="" />
      <img className={styles.passCharacter} src={character} alt="" />
      <div className={styles.passTop}>
        <span
          className={styles.passRing}
          style={{ borderColor: rank, color: rank, boxShadow: `0 0 24px ${rank}66` }}
        >
          <Zap size={20} aria-hidden="true" />
        </span>
        <span className={styles.passCaption}>FastPass</span>
        <span className={styles.passTitle} style={{ color: rank }}>
          {fastPassTitle(product.name)}
        </span>
      </div>
      <div className={styles.passFoot}>
        <span className={styles.passDuration}>
          <Zap size={12} aria-hidden="true" />
          {duration}
        </span>
        <span className={styles.price}>{formatMoney(product.priceCents, product.currency)}</span>
        <CardActions product={product} onOpen={onOpen} />
      </div>
    </article>
  );
}
