import { History } from "lucide-react";
import { useTranslation } from "react-i18next";
import type { ShopOrder } from "@/core/api/records";
import { formatDateTime, formatMoney } from "@/core/i18n/format";
import { orderStatusLook } from "../model/order_status";
import { lastCharsUpper } from "../model/product_text";
import { OrderStatusPill } from "./OrderStatusPill";
import styles from "./shop.module.css";

export function HistoryTab({ orders }: { orders: readonly ShopOrder[] }) {
  const { t } = useTranslation("boutique");
  if (orders.length === 0) {
    return (
      <div className={styles.empty}>
        <History size={32} aria-hidden="true" />
        <p>{t("history.empty")}</p>
      </div>
    );
  }
  return (
    <div className={styles.history}>
      {orders.map((order) => {
        const look = orderStatusLook(order.status);
        return (
          <article key={order.id} className={styles.orderCard}>
            <header className={styles.orderHead}>
              <span className={styles.orderId}>
                {t("history.order", { id: lastCharsUpper(order.id, 8) })}
              </span>
              <span className={styles.orderDate}>{formatDateTime(order.createdAt)}</span>
              <OrderStatusPill look={look} status={order.status} />
            </header>
            <ul className={styles.orderItems}>
              {(order.items ?? []).map((item) => (
                <li key={item.id}>
                  <span>
                    {item.snapshotName} <span className={styles.dim}>x{item.quantity}</span>
                  </span>
                  <span>{formatMoney(item.unitPriceCents * item.quantity, order.currency)}</span>
                </li>
              ))}
            </ul>
            <footer className={styles.orderFoot}>
              <span>{t("history.total")}</span>
              <strong>{formatMoney(order.totalCents, order.currency)}</strong>
            </footer>
          </article>
        );
      })}
    </div>
  );
}
