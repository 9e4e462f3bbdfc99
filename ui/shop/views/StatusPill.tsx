import { useTranslation } from "react-i18next";
import styles from "./shop.module.css";

/** An order's or a gift card's status in its colour; without a text of ours the status code shows. */
export function StatusPill({
  look,
  status,
}: {
  look: { labelKey: string | null; color: string };
  status: string;
}) {
  const { t } = useTranslation("boutique");
  return (
    <span
      className={styles.statusPill}
      style={{ color: look.color, borderColor: `${look.color}55`, background: `${look.color}1a` }}
    >
      {look.labelKey ? t(look.labelKey) : status}
    </span>
  );
}
