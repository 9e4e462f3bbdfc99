import clsx from "clsx";
import { useId } from "react";
import { useTranslation } from "react-i18next";
import type { Answer, FormField } from "@/core/api/records";
import { FieldLabel, TextArea, TextField } from "@/core/widgets";
import { answerFor, LONG_TEXT_MAX, LONG_TEXT_WARN, toggleChoice } from "../model/answers";
import styles from "./recruitment.module.css";

interface DynamicFieldProps {
  field: FormField;
  answer: Answer | undefined;
  disabled: boolean;
  onAnswer(answer: Answer): void;
}

/** One question of the application form, drawn by its kind; each change replaces the whole answer. */
export function DynamicField({ field, answer, disabled, onAnswer }: DynamicFieldProps) {
  const { t } = useTranslation("recruitment");
  const groupId = useId();
  const label = field.required
    ? field.label
    : t("dynamicForm.optionalLabel", { label: field.label });
  const set = (value: Parameters<typeof answerFor>[1]) => onAnswer(answerFor(field, value));
  const placeholder = field.helpText ?? undefined;

  switch (field.fieldType) {
    case "SHORT_TEXT":
      return (
        <TextField
          label={label}
          placeholder={placeholder}
          disabled={disabled}
          value={answer?.valueText ?? ""}
          onChange={(e) => set(e.target.value)}
        />
      );
    case "LONG_TEXT": {
      const length = (answer?.valueText ?? "").length;
      return (
        <div className={styles.longText}>
          <span
            className={clsx(styles.counter, length >= LONG_TEXT_WARN && styles.counterWarn)}
            aria-live="polite"
          >
            {length}/{LONG_TEXT_MAX}
          </span>
          <TextArea
            label={label}
            rows={5}
            maxLength={LONG_TEXT_MAX}
            placeholder={placeholder}
            disabled={disabled}
            value={answer?.valueText ?? ""}
            onChange={(e) => set(e.target.value)}
          />
        </div>
      );
    }
    case "NUMBER":
      return (
        <TextField
          label={label}
          type="number"
          placeholder={placeholder}
          disabled={disabled}
          value={typeof answer?.valueNumber === "number" ? String(answer.valueNumber) : ""}
          onChange={(e) =>
            set(
              e.target.value === "" || !Number.isFinite(e.target.valueAsNumber)
                ? undefined
                : e.target.valueAsNumber,
            )
          }
        />
      );
    case "FILE":
      return (
        <TextField
          label={label}
          type="url"
          placeholder={t("dynamicForm.filePlaceholder")}
          disabled={disabled}
          value={answer?.valueFileUrl ?? ""}
          onChange={(e) => set(e.target.value)}
        />
      );
    case "BOOLEAN":
    case "SINGLE_CHOICE":
    case "MULTI_CHOICE": {
      const options =
        field.fieldType === "BOOLEAN"
          ? [
              { value: "true", label: t("dynamicForm.yes") },
              { value: "false", label: t("dynamicForm.no") },
            ]
          : (field.options ?? []);
      const chosen = (value: string) =>
        field.fieldType === "BOOLEAN"
          ? answer?.valueBoolean === (value === "true")
          : field.fieldType === "SINGLE_CHOICE"
            ? answer?.valueText === value
            : (answer?.valueChoices ?? []).includes(value);
      const press = (value: string) =>
        field.fieldType === "BOOLEAN"
          ? set(value === "true")
          : field.fieldType === "SINGLE_CHOICE"
            ? set(value)
            : set(toggleChoice(answer?.valueChoices, value));
      return (
        <div className={styles.choiceField} role="group" aria-labelledby={groupId}>
          <FieldLabel id={groupId}>{label}</FieldLabel>
          <div className={styles.choices}>
            {options.map((option) => (
              <button
                key={option.value}
                type="button"
                disabled={disabled}
                aria-pressed={chosen(option.value)}
                className={clsx(styles.choice, chosen(option.value) && styles.choiceOn)}
                onClick={() => press(option.value)}
              >
                {option.label}
              </button>
            ))}
          </div>
        </div>
      );
    }
    default:
      return null;
  }
}
