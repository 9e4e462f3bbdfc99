import clsx from "clsx";
import { Check, X } from "lucide-react";
import { useTranslation } from "react-i18next";
import { STEPS, type StepState } from "../model/application_stage";
import styles from "./recruitment.module.css";

export function StepTracker({ states }: { states: readonly StepState[] }) {
  const { t } = useTranslation();
  return (
    <ol className={styles.steps}>
      {STEPS.map((step, index) => {
        const state = states[index];
        return (
          <li
            key={step.id}
            className={clsx(styles.step, styles[`step_${state}`])}
            aria-current={state === "current" ? "step" : undefined}
          >
            <span className={styles.diamondMark} aria-hidden="true">
              {state === "done" && <Check size={10} strokeWidth={3} />}
              {state === "refused" && <X size={10} strokeWidth={3} />}
            </span>
            <span className={styles.stepText}>
              {String(index + 1).padStart(2, "0")} — {t(step.labelKey)}
            </span>
            {index < STEPS.length - 1 && (
              <span
                className={clsx(styles.stepLine, state === "done" && styles.stepLineDone)}
                aria-hidden="true"
              />
            )}
          </li>
        );
      })}
    </ol>
  );
}
