import { useTranslation } from "react-i18next";
import { StatusPill } from "@/core/widgets";
import styles from "./shop.module.css";

/** An order's or a gift card's status in its colour; without a text of ours the status code shows. */
export function OrderStatusPill({
  look,
  status,
}: {
  look: { labelKey: string | null; color: string };
  status: string;
}) {
  const { t } = useTranslation("boutique");
  return (
    <StatusPill color={look.color} className={styles.statusPill}>
      {look.labelKey ? t(look.labelKey) : status}
    </StatusPill>
  );
}
