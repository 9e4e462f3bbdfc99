import clsx from "clsx";
import { ArrowRight, BookOpen, FolderCog, ShieldCheck } from "lucide-react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import type { OnboardingStep } from "../model/play_gate";
import styles from "./Hub.module.css";
import { ACCENT_COLOR } from "@/core/theme/accent";

interface OnboardingCardProps {
  step: OnboardingStep;
  onRulesRead(): void;
  /** One row (step, label, button) without the description: the queue panel above needs the room. */
  compact?: boolean;
}

export function OnboardingCard({ step, onRulesRead, compact = false }: OnboardingCardProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  let color = ACCENT_COLOR;
  let label: string;
  let description: string;
  let cta: string;
  let Icon = ShieldCheck;
  let go: () => void;
  if (step.kind === "whitelist") {
    const variant = step.pending ? "Pending" : "Default";
    if (step.pending) color = "#f59e0b";
    label = t(`hub:onboarding.whitelist.label${variant}`);
    description = t(`hub:onboarding.whitelist.description${variant}`);
    cta = t(`hub:onboarding.whitelist.cta${variant}`);
    go = () => {
      navigate("/recruitment");
    };
  } else if (step.kind === "rules") {
    Icon = BookOpen;
    label = t("hub:onboarding.rules.label");
    description = t("hub:onboarding.rules.description");
    cta = t("hub:onboarding.rules.cta");
    go = () => {
      // The flag is set before the page opens, so coming back shows the next step already.
      onRulesRead();
      navigate("/reglement");
    };
  } else {
    Icon = FolderCog;
    label = t("hub:onboarding.install.label");
    description = t("hub:onboarding.install.description");
    cta = t("hub:onboarding.install.cta");
    go = () => {
      navigate("/settings");
    };
  }
  const header = (
    <div className={styles.onboardingHeader}>
      {t("hub:onboarding.stepIndicator", { step: step.number, total: step.total })}
    </div>
  );
  return (
    <section
      className={clsx(styles.onboarding, compact && styles.onboardingCompact)}
      style={{ ["--step-accent" as string]: color }}
      data-testid="onboarding-card"
    >
      {!compact && header}
      <div className={styles.onboardingRow}>
        <span className={styles.stepNumber} aria-hidden="true">
          {step.number}
        </span>
        <div className={styles.onboardingText}>
          {compact && header}
          <div className={styles.onboardingLabel}>
            <Icon size={15} aria-hidden="true" />
            {label}
          </div>
          {!compact && <div className={styles.onboardingDescription}>{description}</div>}
        </div>
        <button type="button" className={styles.onboardingCta} onClick={go}>
          {cta}
          <ArrowRight size={14} aria-hidden="true" />
        </button>
      </div>
    </section>
  );
}
