import { ShoppingBag, ShoppingCart, Zap } from "lucide-react";
import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { ShopProduct } from "@/core/api/records";
import { randomBackground, usePageBackdrop } from "@/core/backdrop";
import { ReadState, useDismiss } from "@/core/widgets";
import { useCatalog } from "../api/catalog";
import { useOverview } from "../api/overview";
import { useCartLines } from "../cart/use_cart_lines";
import { useCheckout } from "../checkout/use_checkout";
import { cartLineCount } from "../model/cart";
import type { PurchaseMode } from "../model/gift";
import { CartPanel } from "./CartPanel";
import { CheckoutResultDialog, CheckoutWaitingDialog } from "./CheckoutDialogs";
import { GiftCardsTab } from "./GiftCardsTab";
import { HistoryTab } from "./HistoryTab";
import { CreditPackCard, FastPassCard } from "./ProductCards";
import { FRESH_DIALOG, ProductDialog, type DialogState } from "./ProductDialog";
import { ProductShelf } from "./ProductShelf";
import { CoinIcon } from "./Quillets";
import styles from "./shop.module.css";

type Tab = "catalogue" | "fastpass" | "cadeaux" | "historique";
const TABS: { id: Tab; labelKey: string }[] = [
  { id: "catalogue", labelKey: "tabs.catalog" },
  { id: "fastpass", labelKey: "tabs.fastPass" },
  { id: "cadeaux", labelKey: "tabs.giftCards" },
  { id: "historique", labelKey: "tabs.history" },
];

// One picture per run of the launcher: the shop looks the same on every visit.
const SHOP_BACKGROUND = randomBackground();

export function ShopPage() {
  const { t } = useTranslation("boutique");
  usePageBackdrop({ backgroundColor: "#050505", tone: "soft", backgroundSrc: SHOP_BACKGROUND });
  const catalogRead = useCatalog();
  const overviewRead = useOverview();
  const { data: catalog } = catalogRead;
  const { data: overview } = overviewRead;
  const [tab, setTab] = useState<Tab>("catalogue");
  const [selected, setSelected] = useState<ShopProduct | null>(null);
  const [dialog, setDialog] = useState<DialogState>(FRESH_DIALOG);
  const [cartOpen, setCartOpen] = useState(false);
  const checkout = useCheckout(() => setCartOpen(false));
  // Here rather than in the panel: a write goes on when the panel closes, and a panel opened
  // again meanwhile counts from it.
  const cartLines = useCartLines();
  const cartButton = useRef<HTMLButtonElement>(null);
  const cartPanel = useRef<HTMLDivElement>(null);

  // A press anywhere but the cart button and its panel closes the panel, and so does Escape.
  useDismiss(
    cartOpen,
    (cause) => {
      setCartOpen(false);
      if (cause === "escape") cartButton.current?.focus();
    },
    [cartButton, cartPanel],
  );

  const openProduct = (product: ShopProduct, mode: PurchaseMode) => {
    setSelected(product);
    setDialog({ ...FRESH_DIALOG, mode });
  };
  const closeProduct = () => {
    setSelected(null);
    setDialog(FRESH_DIALOG);
  };

  const packs = catalog?.creditPacks ?? [];
  const passes = catalog?.fastPasses ?? [];

  return (
    <div className={styles.page}>
      <header className={styles.header}>
        <div>
          <span className={styles.eyebrow}>
            <ShoppingBag size={14} aria-hidden="true" />
            {t("header.eyebrow")}
          </span>
          <h1 className={styles.title}>{t("header.title")}</h1>
          <p className={styles.subtitle}>{t("header.subtitle")}</p>
        </div>
        <div className={styles.cartAnchor}>
          <button
            ref={cartButton}
            type="button"
            className={styles.cartButton}
            aria-expanded={cartOpen}
            onClick={() => setCartOpen((open) => !open)}
          >
            <ShoppingCart size={18} aria-hidden="true" />
            {t("cart.title")}
            <span className={styles.cartBadge}>{cartLineCount(overview?.cart)}</span>
          </button>
          {cartOpen && (
            <CartPanel
              ref={cartPanel}
              cart={overview?.cart ?? undefined}
              lines={cartLines}
              checkoutOpening={checkout.state.opening}
              onCheckout={checkout.start}
            />
          )}
        </div>
      </header>

      <nav className={styles.tabs} role="tablist">
        {TABS.map(({ id, labelKey }) => (
          <button
            key={id}
            type="button"
            role="tab"
            aria-selected={tab === id}
            className={styles.tab}
            onClick={() => setTab(id)}
          >
            {t(labelKey)}
          </button>
        ))}
      </nav>

      <div className={styles.content} role="tabpanel">
        {tab === "catalogue" && (
          <ProductShelf
            read={catalogRead}
            products={packs}
            Card={CreditPackCard}
            gridClassName={styles.packGrid}
            emptyIcon={<CoinIcon size={34} />}
            emptyText={t("catalog.emptyCreditPacks")}
            onOpen={openProduct}
          />
        )}
        {tab === "fastpass" && (
          <ProductShelf
            read={catalogRead}
            products={passes}
            Card={FastPassCard}
            gridClassName={styles.passGrid}
            emptyIcon={<Zap size={32} aria-hidden="true" />}
            emptyText={t("catalog.emptyFastPass")}
            onOpen={openProduct}
          />
        )}
        {tab === "cadeaux" && <GiftCardsTab cards={overview?.giftCards ?? []} />}
        {tab === "historique" && (
          <ReadState read={overviewRead}>
            {(answered) => <HistoryTab orders={answered.orders ?? []} />}
          </ReadState>
        )}
      </div>

      {selected && (
        <ProductDialog
          product={selected}
          catalog={catalog}
          state={dialog}
          onChange={(next) => setDialog((current) => ({ ...current, ...next }))}
          onClose={closeProduct}
          onAdded={() => {
            closeProduct();
            setCartOpen(true);
          }}
        />
      )}
      <CheckoutWaitingDialog
        state={checkout.state}
        onReopen={checkout.reopen}
        onBack={checkout.backToShop}
      />
      <CheckoutResultDialog result={checkout.state.result} onDismiss={checkout.dismissResult} />
    </div>
  );
}
