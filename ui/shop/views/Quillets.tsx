import quillet from "@assets/quillet.png";
import { formatNumber } from "@/core/i18n/format";
import styles from "./shop.module.css";

/** A Quillet amount in French grouping, followed by the coin. */
export function Quillets({
  amount,
  size = 18,
  coin = true,
}: {
  amount: number;
  size?: number;
  coin?: boolean;
}) {
  return (
    <span className={styles.quillets}>
      {formatNumber(amount)}
      {coin && <img src={quillet} alt="" width={size} height={size} className={styles.coinIcon} />}
    </span>
  );
}

export function CoinIcon({ size = 18 }: { size?: number }) {
  return <img src={quillet} alt="" width={size} height={size} className={styles.coinIcon} />;
}
