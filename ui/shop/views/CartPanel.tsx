import { Gift, Minus, Plus, ShoppingCart, Trash2, Zap } from "lucide-react";
import { forwardRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { ShopCart } from "@/core/api/records";
import { formatMoney } from "@/core/i18n/format";
import { Button } from "@/core/widgets";
import { useClearCart } from "../api/cart_items";
import type { CartLines } from "../cart/use_cart_lines";
import { cartQuantity, isGiftLine } from "../model/cart";
import { COIN_SCALE } from "../model/coin_pile";
import { paletteFor } from "../model/palette";
import { productTier } from "../model/product_text";
import { CoinPile } from "./CoinPile";
import { Quillets } from "./Quillets";
import styles from "./shop.module.css";

interface CartPanelProps {
  cart: ShopCart | undefined;
  lines: CartLines;
  checkoutOpening: boolean;
  onCheckout(): void;
}

/** The server's cart, with the quantities the player has asked for while they are being written. */
export const CartPanel = forwardRef<HTMLDivElement, CartPanelProps>(function CartPanel(
  { cart, lines, checkoutOpening, onCheckout },
  ref,
) {
  const { t } = useTranslation("boutique");
  const clear = useClearCart();
  // The clear button sits under "Payer": one stray press must not empty the server's cart.
  const [confirmingClear, setConfirmingClear] = useState(false);
  const items = cart?.items ?? [];

  return (
    <div ref={ref} className={styles.cartPanel} role="region" aria-label={t("cart.title")}>
      <header className={styles.cartHead}>
        <span>{t("cart.title")}</span>
        <span className={styles.cartCount}>{cartQuantity(cart)}</span>
      </header>
      {items.length === 0 ? (
        <div className={styles.cartEmpty}>
          <ShoppingCart size={26} aria-hidden="true" />
          <p>{t("cart.empty")}</p>
        </div>
      ) : (
        <>
          <ul className={styles.cartLines}>
            {items.map((item, position) => {
              const product = item.product;
              const tier = productTier(product, position);
              const palette = paletteFor(product, tier);
              const pack = product.type === "CREDIT_PACK";
              const quantity = lines.quantity(item);
              const removing = lines.removing(item);
              return (
                <li key={item.id} className={styles.cartLine}>
                  <span
                    className={styles.lineArt}
                    style={pack ? undefined : { background: palette.soft, color: palette.accent }}
                  >
                    {pack ? (
                      <CoinPile tier={tier} scale={COIN_SCALE.cartLine} palette={palette} />
                    ) : (
                      <Zap size={18} aria-hidden="true" />
                    )}
                  </span>
                  <span className={styles.lineMain}>
                    <span className={styles.lineTitle}>
                      {pack ? (
                        <Quillets amount={product.creditAmount * quantity} size={14} />
                      ) : (
                        product.name
                      )}
                    </span>
                    <span className={styles.lineSub}>
                      {isGiftLine(item) ? (
                        <>
                          <Gift size={12} aria-hidden="true" />
                          {t("cart.for")} {item.recipientName || t("cart.recipientFallback")}
                        </>
                      ) : (
                        formatMoney(product.priceCents, product.currency)
                      )}
                    </span>
                  </span>
                  <span className={styles.lineStepper}>
                    <button
                      type="button"
                      aria-label={`${t("product.quantityLabel")} −`}
                      title={`${t("product.quantityLabel")} −`}
                      disabled={removing}
                      onClick={() => lines.decrease(item)}
                    >
                      <Minus size={12} aria-hidden="true" />
                    </button>
                    <span>{quantity}</span>
                    <button
                      type="button"
                      aria-label={`${t("product.quantityLabel")} +`}
                      title={`${t("product.quantityLabel")} +`}
                      disabled={removing}
                      onClick={() => lines.increase(item)}
                    >
                      <Plus size={12} aria-hidden="true" />
                    </button>
                  </span>
                  <button
                    type="button"
                    className={styles.lineRemove}
                    aria-label={t("tooltips.remove")}
                    title={t("tooltips.remove")}
                    disabled={removing}
                    onClick={() => lines.remove(item)}
                  >
                    <Trash2 size={14} aria-hidden="true" />
                  </button>
                </li>
              );
            })}
          </ul>
          <footer className={styles.cartFoot}>
            <div className={styles.cartTotal}>
              <span>{t("cart.total")}</span>
              <strong>{formatMoney(cart?.totalCents ?? 0, cart?.currency)}</strong>
            </div>
            <Button
              variant="primary"
              fullWidth
              loading={checkoutOpening}
              disabled={checkoutOpening}
              onClick={onCheckout}
            >
              {checkoutOpening ? t("cart.checkoutOpening") : t("cart.checkout")}
            </Button>
            {confirmingClear ? (
              <div className={styles.clearConfirm} role="group" aria-label={t("cart.clear")}>
                <span>{t("cart.clearConfirm")}</span>
                <Button variant="ghost" size="sm" onClick={() => setConfirmingClear(false)}>
                  {t("common:actions.cancel")}
                </Button>
                <Button
                  variant="danger"
                  size="sm"
                  onClick={() => {
                    setConfirmingClear(false);
                    clear.mutate(undefined);
                  }}
                >
                  {t("common:actions.confirm")}
                </Button>
              </div>
            ) : (
              <Button
                variant="ghost"
                size="sm"
                fullWidth
                loading={clear.isPending}
                disabled={clear.isPending}
                onClick={() => setConfirmingClear(true)}
              >
                {t("cart.clear")}
              </Button>
            )}
          </footer>
        </>
      )}
    </div>
  );
});
