import styles from "./Decoration.module.css";

/** Two faint fields of orange dots in opposite corners; the lower one drifts for a while, then rests. */
export function Decoration() {
  return (
    <div className={styles.decoration} aria-hidden="true" data-decorative>
      <div className={`${styles.dots} ${styles.topRight}`} />
      <div className={`${styles.dots} ${styles.bottomLeft}`} />
    </div>
  );
}
