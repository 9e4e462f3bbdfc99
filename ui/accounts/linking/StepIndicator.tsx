import clsx from "clsx";
import { Check } from "lucide-react";
import { useTranslation } from "react-i18next";
import styles from "./LinkingScreen.module.css";

interface StepIndicatorProps {
  discordLinked: boolean;
  steamLinked: boolean;
  currentStep: 2 | 3 | null;
}

export function StepIndicator({ discordLinked, steamLinked, currentStep }: StepIndicatorProps) {
  const { t } = useTranslation("linking");
  const steps = [
    { number: 1, label: t("steps.account"), done: true },
    { number: 2, label: "Discord", done: discordLinked },
    { number: 3, label: "Steam", done: steamLinked },
  ];

  return (
    <ol className={styles.steps}>
      {steps.map((step, index) => {
        const state = step.done ? "done" : step.number === currentStep ? "current" : "todo";
        return (
          <li key={step.number} className={styles.stepItem}>
            {index > 0 && (
              <span
                className={clsx(styles.stepLine, steps[index - 1].done && styles.stepLineDone)}
                aria-hidden="true"
              />
            )}
            <span
              className={styles.step}
              data-state={state}
              aria-current={state === "current" ? "step" : undefined}
            >
              <span className={styles.stepMark} aria-hidden="true">
                {step.done ? <Check size={13} strokeWidth={3} /> : step.number}
              </span>
              <span className={styles.stepLabel}>{step.label}</span>
            </span>
          </li>
        );
      })}
    </ol>
  );
}
