import clsx from "clsx";
import { ChevronDown, ChevronLeft, ChevronRight } from "lucide-react";
import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { ProjectRecord } from "@/core/api/records";
import { useDismiss } from "@/core/widgets";
import styles from "./Hub.module.css";

interface SwitcherProps {
  projects: readonly ProjectRecord[];
  shown: ProjectRecord;
  onSelect(projectId: string): void;
}

/** Top-bar drop-down listing every published project. */
export function ProjectDropdown({ projects, shown, onSelect }: SwitcherProps) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);

  useDismiss(open, () => setOpen(false), [root]);

  return (
    <div className={styles.dropdown} ref={root}>
      <button
        type="button"
        className={styles.dropdownButton}
        aria-haspopup="listbox"
        aria-expanded={open}
        onClick={() => setOpen((value) => !value)}
      >
        <span className={styles.projectIcon} aria-hidden="true">
          {shown.icon}
        </span>
        <span className={styles.dropdownName}>{shown.name}</span>
        <ChevronDown
          size={15}
          className={clsx(styles.chevron, open && styles.chevronOpen)}
          aria-hidden="true"
        />
      </button>
      {open && (
        <ul className={styles.dropdownList} role="listbox" aria-label={shown.name}>
          {projects.map((project) => (
            <li key={project.id} role="presentation">
              <button
                type="button"
                role="option"
                aria-selected={project.id === shown.id}
                className={clsx(
                  styles.dropdownItem,
                  project.id === shown.id && styles.dropdownItemActive,
                )}
                onClick={() => {
                  onSelect(project.id);
                  setOpen(false);
                }}
              >
                <span className={styles.projectIcon} aria-hidden="true">
                  {project.icon}
                </span>
                <span>{project.name}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

/** Previous and next project in list order, wrapping around. */
export function neighbours<T>(list: readonly T[], index: number): { previous: T; next: T } {
  const n = list.length;
  return { previous: list[(index - 1 + n) % n]!, next: list[(index + 1) % n]! };
}

export function SwitcherArrows({ projects, shown, onSelect }: SwitcherProps) {
  const { t } = useTranslation();
  const index = Math.max(
    0,
    projects.findIndex((project) => project.id === shown.id),
  );
  const { previous, next } = neighbours(projects, index);
  const label = (project: ProjectRecord) =>
    project.name
      ? t("hub:projectSwitcher.show", { name: project.name })
      : t("hub:projectSwitcher.change");
  return (
    <>
      <button
        type="button"
        className={clsx(styles.arrow, styles.arrowLeft)}
        aria-label={label(previous)}
        title={label(previous)}
        onClick={() => onSelect(previous.id)}
      >
        <ChevronLeft size={22} aria-hidden="true" />
      </button>
      <button
        type="button"
        className={clsx(styles.arrow, styles.arrowRight)}
        aria-label={label(next)}
        title={label(next)}
        onClick={() => onSelect(next.id)}
      >
        <ChevronRight size={22} aria-hidden="true" />
      </button>
    </>
  );
}
