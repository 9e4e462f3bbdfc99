import { COIN_BOX, coinPile } from "../model/coin_pile";
import type { Palette } from "../model/palette";
import styles from "./shop.module.css";

/** The generated artwork of a credit pack: gold coins piled by the tier, over a glow. */
export function CoinPile({
  tier,
  scale,
  palette,
}: {
  tier: number;
  scale: number;
  palette: Palette;
}) {
  const coins = coinPile(tier, scale);
  return (
    <div
      className={styles.pile}
      style={{ width: COIN_BOX.width * scale, height: COIN_BOX.height * scale }}
      aria-hidden="true"
    >
      <span className={styles.pileGlow} style={{ background: palette.glow }} />
      {coins.map((coin, index) => (
        <span
          key={index}
          className={styles.coin}
          style={{
            width: coin.diameter,
            height: coin.diameter,
            left: coin.left,
            top: coin.top,
            transform: `rotate(${coin.rotation}deg)`,
            boxShadow: `0 ${6 * scale}px ${14 * scale}px ${palette.shadow}, inset 0 0 0 ${Math.max(1, 3 * scale)}px rgba(255, 245, 192, 0.35)`,
          }}
        >
          <span className={styles.coinRing} />
        </span>
      ))}
    </div>
  );
}
