import { CalendarDays, Clock, Users } from "lucide-react";
import { useTranslation } from "react-i18next";
import { errorMessage } from "@/core/api/error_message";
import type { RecruitmentSession } from "@/core/api/records";
import { formatCalendarLeaf, formatTime, formatWeekdayDate } from "@/core/i18n/format";
import { toast } from "@/core/toasts";
import { Button } from "@/core/widgets";
import { useEligibleSessions, useParticipation, useSessionRegistration } from "../api/sessions";
import { participationView, sessionFigures, sortByStart } from "../model/session_card";
import styles from "./recruitment.module.css";

export function SessionList({ projectId }: { projectId: string | null }) {
  const { t } = useTranslation("recruitment");
  const { data, isPending } = useEligibleSessions(projectId);
  if (projectId && isPending)
    return <p className={styles.muted}>{t("interviewStep.loadingSessions")}</p>;
  const sessions = sortByStart(data ?? []);
  if (sessions.length === 0) {
    return (
      <section className={styles.card}>
        <h2 className={styles.heading}>{t("interviewStep.title")}</h2>
        <p className={styles.muted}>{t("interviewStep.noSessions")}</p>
      </section>
    );
  }
  return (
    <section className={styles.sessions}>
      <header className={styles.sessionsHead}>
        <div>
          <h2 className={styles.heading}>{t("interviewStep.upcomingTitle")}</h2>
          <p className={styles.muted}>{t("interviewStep.upcomingSubtitle")}</p>
        </div>
        <span className={styles.muted}>
          {t("interviewStep.sessionCount", { count: sessions.length })}
        </span>
      </header>
      {sessions.map((session) => (
        <SessionCard key={session.id} session={session} />
      ))}
    </section>
  );
}

function SessionCard({ session }: { session: RecruitmentSession }) {
  const { t } = useTranslation("recruitment");
  const { data: participation } = useParticipation(session.id);
  const register = useSessionRegistration(session.id, "register");
  const unregister = useSessionRegistration(session.id, "unregister");
  const figures = sessionFigures(session);
  const view = participationView(participation ?? null, figures.remaining);
  const starts = new Date(session.startsAt);
  const ends = new Date(session.endsAt);
  const leaf = formatCalendarLeaf(starts);

  const act = (mutation: typeof register, fallbackKey: string) =>
    mutation.mutate(undefined, {
      onError: (failure) =>
        toast.error(t("toastErrorTitle"), errorMessage(failure, t(fallbackKey))),
    });

  return (
    <article className={styles.session}>
      <div className={styles.dateBlock} aria-hidden="true">
        <strong>{leaf.day}</strong>
        <span>{leaf.month}</span>
      </div>
      <div className={styles.sessionMain}>
        <h3>{session.name}</h3>
        <p className={styles.muted}>
          <CalendarDays size={13} aria-hidden="true" /> {formatWeekdayDate(starts)}
        </p>
        {session.description && <p className={styles.sessionText}>{session.description}</p>}
        <p className={styles.facts}>
          <span>
            <Clock size={13} aria-hidden="true" /> {formatTime(starts)} – {formatTime(ends)}
          </span>
          <span>
            <Users size={13} aria-hidden="true" />{" "}
            {t("interviewStep.registeredCount", {
              registered: figures.registered,
              capacity: figures.capacity,
            })}
          </span>
          <span>
            {figures.remaining > 0
              ? t("interviewStep.slotsRemaining", { count: figures.remaining })
              : t("interviewStep.waitlist")}
          </span>
        </p>
        <div
          className={styles.fill}
          role="progressbar"
          aria-label={t("interviewStep.registeredCount", {
            registered: figures.registered,
            capacity: figures.capacity,
          })}
          aria-valuenow={figures.fill}
          aria-valuemin={0}
          aria-valuemax={100}
        >
          <span style={{ width: `${figures.fill}%` }} />
        </div>
        <footer className={styles.sessionFoot}>
          {view.badge ? (
            <span
              className={styles.participation}
              style={{
                color: view.badge.color,
                borderColor: `${view.badge.color}55`,
                background: `${view.badge.color}1a`,
              }}
            >
              {view.badge.position !== undefined
                ? t("interviewStep.waitlistPositionLabel", {
                    label: t(view.badge.labelKey),
                    position: view.badge.position,
                  })
                : t(view.badge.labelKey)}
            </span>
          ) : (
            <span className={styles.muted}>{view.hintKey && t(view.hintKey)}</span>
          )}
          {view.action === "cancel" && (
            <Button
              variant="danger"
              size="sm"
              loading={unregister.isPending}
              disabled={unregister.isPending}
              onClick={() => act(unregister, "interviewStep.unregisterError")}
            >
              {unregister.isPending ? t("common:status.sending") : t("common:actions.cancel")}
            </Button>
          )}
          {(view.action === "register" || view.action === "waitlist") && (
            <Button
              variant="primary"
              size="sm"
              loading={register.isPending}
              disabled={register.isPending}
              onClick={() => act(register, "interviewStep.registerError")}
            >
              {register.isPending
                ? t("common:status.sending")
                : view.action === "register"
                  ? t("interviewStep.registerButton")
                  : t("interviewStep.waitlist")}
            </Button>
          )}
        </footer>
      </div>
    </article>
  );
}
