import { useRef, type ClipboardEvent, type KeyboardEvent, type Ref } from "react";
import { useTranslation } from "react-i18next";
import {
  arrowFrom,
  backspaceInBox,
  boxesOf,
  CODE_LENGTH,
  pasteInto,
  typeInBox,
  type CodeEdit,
} from "./code_input";
import styles from "./CodeInput.module.css";

interface CodeInputProps {
  value: string;
  onChange(value: string): void;
  disabled?: boolean;
  autoFocus?: boolean;
  /** The first box, for a view that gives the focus back to the code (after a refused code). */
  firstBoxRef?: Ref<HTMLInputElement>;
}

/** Six one-digit boxes that behave as one code field: typing moves on, backspace moves back. */
export function CodeInput({
  value,
  onChange,
  disabled = false,
  autoFocus = false,
  firstBoxRef,
}: CodeInputProps) {
  const { t } = useTranslation("auth");
  const boxes = useRef<Array<HTMLInputElement | null>>([]);
  const shown = boxesOf(value);

  const apply = (edit: CodeEdit | null) => {
    if (!edit) return;
    if (edit.value !== value) onChange(edit.value);
    if (edit.focus !== null) boxes.current[edit.focus]?.focus();
  };

  const onKeyDown = (index: number, event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Backspace") {
      const edit = backspaceInBox(value, index);
      if (edit) {
        event.preventDefault();
        apply(edit);
      }
    } else if (event.key === "ArrowLeft" || event.key === "ArrowRight") {
      event.preventDefault();
      boxes.current[arrowFrom(index, event.key)]?.focus();
    }
  };

  const onPaste = (event: ClipboardEvent<HTMLInputElement>) => {
    event.preventDefault();
    apply(pasteInto(value, event.clipboardData.getData("text")));
  };

  return (
    <div className={styles.row} role="group" aria-label={t("fields.code")}>
      {shown.map((digit, index) => (
        <input
          key={index}
          ref={(element) => {
            boxes.current[index] = element;
            if (index !== 0 || !firstBoxRef) return;
            if (typeof firstBoxRef === "function") firstBoxRef(element);
            else firstBoxRef.current = element;
          }}
          className={styles.box}
          data-filled={digit !== "" || undefined}
          value={digit}
          inputMode="numeric"
          autoComplete={index === 0 ? "one-time-code" : "off"}
          maxLength={2}
          disabled={disabled}
          autoFocus={autoFocus && index === 0}
          aria-label={t("fields.codeDigit", { position: index + 1, total: CODE_LENGTH })}
          onChange={(event) => apply(typeInBox(value, index, event.target.value))}
          onKeyDown={(event) => onKeyDown(index, event)}
          onPaste={onPaste}
          onFocus={(event) => event.target.select()}
        />
      ))}
    </div>
  );
}
