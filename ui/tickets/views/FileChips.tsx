import { Film, Image as ImageIcon, Plus, X } from "lucide-react";
import type { MouseEvent } from "react";
import { useTranslation } from "react-i18next";
import { fileSizeText } from "../model/file_size";
import styles from "./tickets.module.css";

/** The chosen files of the creation form, each with its size and a remove button. */
interface FileChipsProps {
  files: readonly File[];
  canAdd: boolean;
  onAdd(event: MouseEvent): void;
  onRemove(index: number): void;
}

export function FileChips({ files, canAdd, onAdd, onRemove }: FileChipsProps) {
  const { t } = useTranslation("tickets");
  return (
    <div className={styles.chips}>
      {files.map((file, index) => {
        const size = fileSizeText(file.size);
        const Glyph = file.type.startsWith("image/") ? ImageIcon : Film;
        return (
          <span key={`${file.name}-${index}`} className={styles.chip}>
            <Glyph size={14} aria-hidden="true" />
            <span className={styles.chipName}>{file.name}</span>
            <span className={styles.chipSize}>{t(size.key, { size: size.size })}</span>
            <button
              type="button"
              className={styles.chipRemove}
              aria-label={`${t("common:actions.close")} ${file.name}`}
              title={file.name}
              onClick={(event) => {
                // The chip sits inside the drop zone: removing must not open the picker.
                event.stopPropagation();
                onRemove(index);
              }}
            >
              <X size={12} aria-hidden="true" />
            </button>
          </span>
        );
      })}
      {canAdd && (
        <button type="button" className={`${styles.chip} ${styles.addChip}`} onClick={onAdd}>
          <Plus size={14} aria-hidden="true" />
          {t("create.addFile")}
        </button>
      )}
    </div>
  );
}
