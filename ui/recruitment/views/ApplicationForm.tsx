import { AlertTriangle } from "lucide-react";
import { useTranslation } from "react-i18next";
import { errorMessage } from "@/core/api/error_message";
import type { ApplicationRecord, RecruitmentCategory, UserRecord } from "@/core/api/records";
import { toast } from "@/core/toasts";
import { Button } from "@/core/widgets";
import { useSubmitApplication } from "../api/application_writes";
import { useApplicationForm } from "../api/form";
import { useAnswerDraft } from "../hooks/use_answer_draft";
import { useRemaining } from "../hooks/use_remaining";
import { canSubmitAnswers, formSections } from "../model/answers";
import { countdownText } from "../model/countdown";
import { DynamicField } from "./DynamicField";
import { LoadError } from "./LoadError";
import styles from "./recruitment.module.css";

interface ApplicationFormProps {
  application: ApplicationRecord;
  category: RecruitmentCategory | undefined;
  typeHasCategories: boolean;
  typeHasOpenCategories: boolean;
  user: UserRecord | null;
  onChangeTrack(): void;
}

export function ApplicationForm({
  application,
  category,
  typeHasCategories,
  typeHasOpenCategories,
  user,
  onChangeTrack,
}: ApplicationFormProps) {
  const { t } = useTranslation("recruitment");
  const form = useApplicationForm(application.typeId, application.categoryId);
  const fields = form.data ?? [];
  const submit = useSubmitApplication();
  const draft = useAnswerDraft(
    application.id,
    user?.id ?? null,
    application.answers ?? [],
    submit.status,
  );
  const changesRequested = application.status === "CHANGES_REQUESTED";
  const remaining = useRemaining(changesRequested ? application.reapplyAt : null);
  const locked = remaining > 0;
  // Saving the answers is the first half of submitting.
  const busy = submit.isPending;
  const hasSteam = Boolean(user?.steamId);
  const { general, specific } = formSections(fields);
  // Nothing to answer or submit before both the form and the draft are there: an empty form
  // would pass as fully answered and its submit would throw the saved draft away.
  const ready = form.isSuccess && draft.ready;
  const canSubmit =
    ready && canSubmitAnswers(fields, draft.answers) && hasSteam && !locked && !busy;

  const units = {
    days: t("applicationForm.units.days"),
    hours: t("applicationForm.units.hours"),
    minutes: t("applicationForm.units.minutes"),
    seconds: t("applicationForm.units.seconds"),
  };

  const send = () =>
    submit.mutate(
      // Every answer held, those of a track left earlier included.
      { id: application.id, answers: Object.values(draft.answers) },
      {
        onError: (failure) =>
          toast.error(
            t("toastErrorTitle"),
            errorMessage(failure, t("applicationForm.submitError")),
          ),
      },
    );

  const section = (title: string, sub: string, list: typeof fields) =>
    list.length > 0 && (
      <section className={styles.formSection}>
        <header>
          <h3>{title}</h3>
          <p className={styles.muted}>{sub}</p>
        </header>
        {list.map((field) => (
          <DynamicField
            key={field.id}
            field={field}
            answer={draft.answers[field.id]}
            disabled={busy}
            onAnswer={(answer) =>
              draft.setAnswers((current) => ({ ...current, [field.id]: answer }))
            }
          />
        ))}
      </section>
    );

  return (
    <div className={styles.form}>
      {application.status === "DRAFT" && typeHasOpenCategories && category && (
        <Button variant="ghost" size="sm" disabled={busy} onClick={onChangeTrack}>
          {t("applicationForm.changeCategory", { categoryName: category.name })}
        </Button>
      )}
      {application.categoryId === null && typeHasCategories && !typeHasOpenCategories && (
        <p className={styles.trackNotice}>{t("applicationForm.noOpenTrack")}</p>
      )}
      {changesRequested && (
        <section className={styles.changes}>
          <h3>{t("applicationForm.changesRequestedTitle")}</h3>
          <p>{t("applicationForm.changesRequestedBody")}</p>
          <span className={styles.label}>{t("applicationForm.staffMessageLabel")}</span>
          <p className={styles.message}>
            {application.playerMessage || t("applicationForm.staffNoMessage")}
          </p>
          {locked && (
            <p className={styles.lockLine}>
              {t("applicationForm.resendAvailableIn", {
                remaining: countdownText(remaining, units),
              })}
            </p>
          )}
        </section>
      )}
      {!hasSteam && (
        <p className={styles.steamNotice} role="alert">
          <AlertTriangle size={16} aria-hidden="true" />
          {t("applicationForm.steamRequired")}
        </p>
      )}
      {form.isError ? (
        <LoadError
          message={t("applicationForm.loadError")}
          retrying={form.isFetching}
          onRetry={() => void form.refetch()}
        />
      ) : !ready ? (
        <p className={styles.center}>{t("common:status.loading")}</p>
      ) : (
        <>
          {section(
            t("dynamicForm.generalQuestionsTitle"),
            t("dynamicForm.generalQuestionsSub"),
            general,
          )}
          {section(
            category
              ? t("dynamicForm.specificQuestionsTitleWithCategory", { categoryName: category.name })
              : t("dynamicForm.specificQuestionsTitle"),
            t("dynamicForm.specificQuestionsSub"),
            specific,
          )}
          <footer className={styles.footer}>
            <span className={styles.muted}>
              {locked
                ? t("applicationForm.prepareCorrections")
                : t("applicationForm.reviewedWithin48h")}
            </span>
            <Button
              variant="primary"
              size="lg"
              loading={submit.isPending}
              disabled={!canSubmit}
              onClick={send}
            >
              {submit.isPending ? t("common:status.sending") : t("applicationForm.submitButton")}
            </Button>
          </footer>
        </>
      )}
    </div>
  );
}
