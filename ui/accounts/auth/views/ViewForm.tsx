import type { FormEvent, KeyboardEvent, ReactNode } from "react";
import { ScreenHeader } from "../../screen/ScreenHeader";
import styles from "./views.module.css";

interface ViewFormProps {
  title: ReactNode;
  subtitle: ReactNode;
  /** Under the subtitle, in the header. */
  note?: ReactNode;
  onSubmit(event: FormEvent): void;
  onKeyDown?(event: KeyboardEvent): void;
  children: ReactNode;
}

/** One sign-in view: its header, then its fields and buttons. The browser's own checks stay off. */
export function ViewForm({ title, subtitle, note, onSubmit, onKeyDown, children }: ViewFormProps) {
  return (
    <form className={styles.view} onSubmit={onSubmit} onKeyDown={onKeyDown} noValidate>
      <ScreenHeader size="large" title={title} subtitle={subtitle}>
        {note}
      </ScreenHeader>
      {children}
    </form>
  );
}
