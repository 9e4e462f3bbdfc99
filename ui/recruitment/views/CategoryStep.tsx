import clsx from "clsx";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import type { RecruitmentCategory } from "@/core/api/records";
import { Button } from "@/core/widgets";
import styles from "./recruitment.module.css";

interface CategoryStepProps {
  categories: readonly RecruitmentCategory[];
  currentCategoryId: string | null;
  changingTrack: boolean;
  creating: boolean;
  onStart(categoryId: string | null): void;
}

export function CategoryStep({
  categories,
  currentCategoryId,
  changingTrack,
  creating,
  onStart,
}: CategoryStepProps) {
  const { t } = useTranslation("recruitment");
  const open = categories.filter((category) => category.open);
  const [selected, setSelected] = useState<string | null>(currentCategoryId);

  // A single open track is chosen for the player.
  useEffect(() => {
    if (selected === null && open.length === 1) setSelected(open[0].id);
  }, [selected, open]);

  return (
    <section className={styles.categoryStep}>
      <span className={styles.kicker}>{t("categoryStep.kicker")}</span>
      <h2 className={styles.heading}>{t("categoryStep.title")}</h2>
      <p className={styles.muted}>{t("categoryStep.subtitle")}</p>
      <div className={styles.categoryGrid} role="radiogroup" aria-label={t("categoryStep.title")}>
        {open.map((category) => {
          const chosen = category.id === selected;
          return (
            <button
              key={category.id}
              type="button"
              role="radio"
              aria-checked={chosen}
              className={clsx(styles.categoryCard, chosen && styles.categoryChosen)}
              style={
                chosen
                  ? {
                      borderColor: category.color,
                      background: `${category.color}22`,
                      boxShadow: `0 0 0 1px ${category.color}66`,
                    }
                  : undefined
              }
              onClick={() => setSelected(category.id)}
            >
              <span
                className={styles.categoryIcon}
                style={{ background: `${category.color}33` }}
                aria-hidden="true"
              >
                {category.icon}
              </span>
              <span className={styles.categoryName}>{category.name}</span>
              {category.description && (
                <span className={styles.categoryText}>{category.description}</span>
              )}
            </button>
          );
        })}
      </div>
      <div className={styles.footer}>
        <span className={styles.muted}>
          {selected ? t("categoryStep.selectedHint") : t("categoryStep.selectHint")}
        </span>
        <Button
          variant="primary"
          loading={creating}
          disabled={!selected || creating}
          onClick={() => onStart(selected)}
        >
          {creating
            ? t("common:status.sending")
            : changingTrack
              ? t("categoryStep.confirmButton")
              : t("categoryStep.continueButton")}
        </Button>
      </div>
    </section>
  );
}
