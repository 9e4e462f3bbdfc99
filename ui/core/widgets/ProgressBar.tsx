import clsx from "clsx";
import styles from "./ProgressBar.module.css";

export interface ProgressBarProps {
  /** Width of the filled part in percent; clamped to 0..100 for drawing. */
  value: number;
  label?: string;
  className?: string;
}

export function ProgressBar({ value, label, className }: ProgressBarProps) {
  const width = Math.max(0, Math.min(100, value));
  return (
    <div
      className={clsx(styles.track, className)}
      role="progressbar"
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={Math.round(width)}
      aria-label={label}
    >
      <div className={styles.fill} style={{ width: `${width}%` }} data-testid="progress-fill" />
    </div>
  );
}
