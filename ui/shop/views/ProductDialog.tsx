import { Gift, Minus, Plus, Search, Zap } from "lucide-react";
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import type { ShopCatalog, ShopProduct } from "@/core/api/records";
import { formatMoney, formatNumber } from "@/core/i18n/format";
import { Button, Dialog, TextField } from "@/core/widgets";
import { useAddToCart } from "../api/cart_items";
import { usePlayerSearch } from "../api/player_search";
import { COIN_SCALE, DIALOG_TIER } from "../model/coin_pile";
import { stepQuantity } from "../model/cart";
import {
  addToCartBody,
  giftCardVariant,
  shouldSearchRecipient,
  usesCompactGiftLayout,
  type PurchaseMode,
  type Recipient,
} from "../model/gift";
import { paletteFor } from "../model/palette";
import { durationText } from "../model/product_text";
import { CoinIcon, Quillets } from "./Quillets";
import { CoinPile } from "./CoinPile";
import styles from "./shop.module.css";

export interface DialogState {
  quantity: number;
  mode: PurchaseMode;
  recipientSearch: string;
  recipient: Recipient | null;
}

export const FRESH_DIALOG: DialogState = {
  quantity: 1,
  mode: "self",
  recipientSearch: "",
  recipient: null,
};

interface ProductDialogProps {
  product: ShopProduct;
  catalog: ShopCatalog | undefined;
  state: DialogState;
  onChange(next: Partial<DialogState>): void;
  onClose(): void;
  onAdded(): void;
}

export function ProductDialog({
  product,
  catalog,
  state,
  onChange,
  onClose,
  onAdded,
}: ProductDialogProps) {
  const { t } = useTranslation("boutique");
  const add = useAddToCart();
  const { mode, quantity, recipientSearch, recipient } = state;
  const search = usePlayerSearch(recipientSearch, mode === "gift");
  // Results count only once this text's search has answered: an expired entry is an older answer.
  const results = search.isSuccess && !search.isFetching ? search.data : undefined;

  // The first result of the current text becomes the recipient; the others are not shown.
  useEffect(() => {
    if (mode !== "gift" || !shouldSearchRecipient(recipientSearch) || !results) return;
    onChange({ recipient: results[0] ?? null });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [results, mode, recipientSearch]);

  const compact = usesCompactGiftLayout(product, mode);
  const hasGiftCard = Boolean(giftCardVariant(product, catalog));
  const isFastPass = product.type === "FAST_PASS";
  const palette = paletteFor(product, 0);
  const duration = durationText(product);
  const body = addToCartBody({ product, mode, quantity, recipient, recipientSearch, catalog });

  const stepper = (
    <div className={styles.stepperBlock}>
      <span className={styles.fieldCaption}>{t("product.quantityLabel")}</span>
      <div className={styles.stepper}>
        <button
          type="button"
          aria-label={`${t("product.quantityLabel")} −`}
          title={`${t("product.quantityLabel")} −`}
          onClick={() => onChange({ quantity: stepQuantity(quantity, -1) })}
        >
          <Minus size={14} aria-hidden="true" />
        </button>
        <output aria-live="polite">{quantity}</output>
        <button
          type="button"
          aria-label={`${t("product.quantityLabel")} +`}
          title={`${t("product.quantityLabel")} +`}
          onClick={() => onChange({ quantity: stepQuantity(quantity, 1) })}
        >
          <Plus size={14} aria-hidden="true" />
        </button>
      </div>
    </div>
  );

  const recipientField = mode === "gift" && (
    <div className={styles.recipient}>
      <TextField
        label={t("product.recipientLabel")}
        icon={<Search size={16} />}
        placeholder={t("product.recipientPlaceholder")}
        value={recipientSearch}
        onChange={(event) => onChange({ recipientSearch: event.target.value, recipient: null })}
      />
      {recipient ? (
        <p className={styles.recipientFound}>
          <Gift size={14} aria-hidden="true" />
          {t("product.recipientFound", { username: recipient.username })}
        </p>
      ) : (
        shouldSearchRecipient(recipientSearch) &&
        !search.isFetching && (
          <p className={styles.recipientMissing}>{t("product.recipientRequired")}</p>
        )
      )}
    </div>
  );

  const addButton = (
    <Button
      variant="primary"
      size="lg"
      fullWidth
      loading={add.isPending}
      disabled={add.isPending || body === null}
      // Given to this call, not the hook: a dialog closed meanwhile must not open the cart later.
      onClick={() => body && add.mutate(body, { onSuccess: onAdded })}
    >
      {add.isPending ? t("product.adding") : t("product.addToCart")}
    </Button>
  );

  return (
    <Dialog open onClose={onClose} width={compact ? 460 : 720} ariaLabel={product.name}>
      {compact ? (
        <div className={styles.giftColumn}>
          <span className={styles.kind}>
            <Gift size={16} aria-hidden="true" />
            {t("product.giftLabel")}
          </span>
          <h2 className={styles.giftHeading}>
            {t("product.giftHeading", { amount: formatNumber(product.creditAmount) })}
          </h2>
          <p className={styles.dialogText}>{t("product.giftDescription")}</p>
          <div className={styles.modeSwitch} role="group">
            <button
              type="button"
              aria-pressed={mode === "gift"}
              onClick={() => onChange({ mode: "gift" })}
            >
              {t("product.modeSteamId")}
            </button>
            {hasGiftCard && (
              <button
                type="button"
                aria-pressed={mode === "gift_card"}
                onClick={() => onChange({ mode: "gift_card", recipient: null })}
              >
                {t("product.modeGiftCard")}
              </button>
            )}
          </div>
          {stepper}
          {recipientField}
          {addButton}
        </div>
      ) : (
        <div className={styles.dialogColumns}>
          <div
            className={styles.dialogArt}
            style={{
              background: `radial-gradient(circle at 50% 55%, ${palette.glow}, transparent 70%)`,
            }}
          >
            {isFastPass ? (
              <span className={styles.passTile}>
                <Zap size={72} aria-hidden="true" />
              </span>
            ) : (
              <CoinPile tier={DIALOG_TIER} scale={COIN_SCALE.dialog} palette={palette} />
            )}
          </div>
          <div className={styles.dialogInfo}>
            {isFastPass ? (
              <span className={styles.kind} style={{ color: "#60a5fa" }}>
                <Zap size={16} aria-hidden="true" />
                {t("product.fastPassLabel")}
              </span>
            ) : product.type === "GIFT_CARD" ? (
              <span className={styles.kind}>
                <Gift size={16} aria-hidden="true" />
                {t("product.giftCardLabel")}
              </span>
            ) : (
              <span className={styles.kind}>
                <CoinIcon size={16} />
                {t("product.quilletsLabel")}
              </span>
            )}
            <h2 className={styles.headline}>
              {isFastPass ? (
                <span style={{ color: "var(--color-accent)" }}>{duration}</span>
              ) : (
                <Quillets amount={product.creditAmount} size={28} />
              )}
            </h2>
            <span className={styles.unitPrice}>
              {formatMoney(product.priceCents, product.currency)}
            </span>
            <span className={styles.productName}>{product.name}</span>
            <p className={styles.dialogText}>
              {product.description ||
                (isFastPass ? t("product.fastPassDescription", { duration }) : "")}
            </p>
            {stepper}
            {recipientField}
            {addButton}
          </div>
        </div>
      )}
    </Dialog>
  );
}
