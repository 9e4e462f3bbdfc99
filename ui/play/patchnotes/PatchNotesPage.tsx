import clsx from "clsx";
import { ChevronDown, FileText, Pin } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { PatchNote } from "@/core/api/records";
import { usePageBackdrop, useRandomBackground } from "@/core/backdrop";
import { EmptyState, PageHeader, ReadState } from "@/core/widgets";
import { usePatchNotes } from "../api/get_patch_notes";
import { LightMarkup } from "../markup/LightMarkup";
import { formatLongDate } from "@/core/i18n/format";
import { useProjectSelection } from "@/core/project";
import reading from "../reading_page.module.css";
import styles from "./PatchNotes.module.css";

function NoteCard({ note, latest }: { note: PatchNote; latest: boolean }) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(() => latest || note.pinned);
  const bodyId = `patchnote-${note.id}`;
  return (
    <article
      className={clsx(styles.card, (latest || note.pinned) && styles.cardAccent)}
      data-testid="patchnote-card"
    >
      <button
        type="button"
        className={styles.cardHeader}
        aria-expanded={open}
        aria-controls={open ? bodyId : undefined}
        onClick={() => setOpen((v) => !v)}
      >
        <span className={styles.version}>v{note.version}</span>
        <span className={styles.headText}>
          {(note.pinned || latest) && (
            <span className={styles.marks}>
              {note.pinned && <Pin size={12} className={styles.pin} aria-hidden="true" />}
              {latest && <span className={styles.current}>{t("patchnotes:current")}</span>}
            </span>
          )}
          <span className={styles.noteTitle}>{note.title}</span>
        </span>
        <span className={styles.date}>{formatLongDate(note.createdAt)}</span>
        <ChevronDown
          size={18}
          className={clsx(styles.chevron, open && styles.chevronOpen)}
          aria-hidden="true"
        />
      </button>
      {open && (
        <div id={bodyId} className={styles.cardBody}>
          <LightMarkup content={note.content} />
        </div>
      )}
    </article>
  );
}

export function PatchNotesPage() {
  const { t } = useTranslation();
  const background = useRandomBackground();
  usePageBackdrop({ backgroundColor: "#050505", tone: "soft", backgroundSrc: background });
  const projectId = useProjectSelection((state) => state.selectedProjectId);
  const query = usePatchNotes(projectId);
  const notes = query.data ?? [];

  // The server answered nothing, or there is no project to ask about.
  const empty = (
    <div className={reading.emptyPanel}>
      <EmptyState icon={<FileText size={22} />} title={t("patchnotes:empty")} />
    </div>
  );

  return (
    <div className={reading.page} data-testid="patchnotes-page">
      <PageHeader
        eyebrow={t("patchnotes:eyebrow")}
        title={t("patchnotes:title")}
        figure={
          notes.length > 0
            ? { label: t("patchnotes:latestVersion"), value: `v${notes[0]!.version}` }
            : undefined
        }
      />
      {projectId === null ? (
        empty
      ) : (
        <ReadState
          read={query}
          isEmpty={(list) => list.length === 0}
          loading={
            <div className={styles.list} aria-busy="true">
              {[0.82, 0.64, 0.46].map((opacity) => (
                <div key={opacity} className={styles.placeholder} style={{ opacity }} />
              ))}
            </div>
          }
          empty={empty}
        >
          {(list) => (
            <div className={styles.list}>
              {list.map((note, i) => (
                <NoteCard key={note.id} note={note} latest={i === 0} />
              ))}
            </div>
          )}
        </ReadState>
      )}
    </div>
  );
}
