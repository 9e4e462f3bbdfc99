import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { errorMessage } from "@/core/api/error_message";
import { usePageBackdrop } from "@/core/backdrop";
import { useProjectSelection, useShownProject } from "@/core/project";
import { useSession } from "@/core/session";
import { toast } from "@/core/toasts";
import { useCreateApplication } from "../api/application_writes";
import { useCategories } from "../api/categories";
import { useMyApplications } from "../api/my_applications";
import { useRecruitmentTypes } from "../api/types";
import { useEndedDraftsCleanup } from "../hooks/use_ended_drafts_cleanup";
import {
  activeApplication,
  applicationStage,
  isRevoked,
  latestApplication,
  whitelistType,
} from "../model/application_stage";
import { ApplicationForm } from "./ApplicationForm";
import { CategoryStep } from "./CategoryStep";
import { DecisionView } from "./DecisionView";
import { LoadError } from "./LoadError";
import { ReviewView } from "./ReviewView";
import { SessionList } from "./SessionList";
import { StartView } from "./StartView";
import { StepTracker } from "./StepTracker";
import styles from "./recruitment.module.css";

export function RecruitmentPage() {
  const { t } = useTranslation("recruitment");
  usePageBackdrop({ backgroundColor: "#0c0c0c", tone: "none" });
  const user = useSession((state) => state.user);
  const project = useShownProject();
  const selectedProjectId = useProjectSelection((state) => state.selectedProjectId);
  const selectProject = useProjectSelection((state) => state.select);
  const projectId = project?.id ?? null;

  useEffect(() => {
    if (projectId && projectId !== selectedProjectId) selectProject(projectId);
  }, [projectId, selectedProjectId, selectProject]);

  const types = useRecruitmentTypes(projectId);
  const applications = useMyApplications();
  useEndedDraftsCleanup(applications.data);
  const type = whitelistType(types.data);
  const categories = useCategories(type?.id);
  const create = useCreateApplication();
  const [changingTrack, setChangingTrack] = useState(false);

  // Categories still loading are not "no categories": the stage depends on them.
  const loading =
    types.isPending || applications.isPending || (type !== undefined && categories.isPending);
  if (loading) return <p className={styles.center}>{t("common:status.loading")}</p>;

  if (!type) return <p className={styles.center}>{t("page.notConfigured")}</p>;

  // A failed read is not "no categories" either: without them neither the stage nor the form is known.
  if (categories.data === undefined) {
    return (
      <div className={styles.page}>
        <LoadError
          message={t("categoryStep.loadError")}
          retrying={categories.isFetching}
          onRetry={() => void categories.refetch()}
        />
      </div>
    );
  }

  const latest = latestApplication(applications.data, type.id);
  const revoked = isRevoked(latest, project?.whitelistStatus, project !== null);
  const active = activeApplication(latest, revoked);
  const typeHasOpenCategories = categories.data.some((category) => category.open);
  const { stage, steps } = applicationStage(active, typeHasOpenCategories);

  // Start and Decision views report a failed start with the same toast as the Category step.
  const start = (categoryId: string | null, fallbackKey: string, then?: () => void) =>
    create.mutate(
      { typeId: type.id, ...(categoryId ? { categoryId } : {}) },
      {
        onSuccess: then,
        onError: (failure) =>
          toast.error(t("toastErrorTitle"), errorMessage(failure, t(fallbackKey))),
      },
    );

  // A track change needs a track to choose: with every track closed the form stays.
  const showCategory =
    stage === "category" ||
    (stage === "form" && changingTrack && typeHasOpenCategories && active?.status === "DRAFT");

  return (
    <div className={styles.page}>
      <StepTracker states={steps} />
      <div className={styles.body}>
        {stage === "start" && (
          <StartView
            revoked={revoked}
            revokedNote={user?.whitelistReviewNote || latest?.playerMessage}
            starting={create.isPending}
            onStart={() => start(null, "categoryStep.startError")}
          />
        )}
        {showCategory && (
          <CategoryStep
            categories={categories.data}
            currentCategoryId={changingTrack ? (active?.categoryId ?? null) : null}
            changingTrack={changingTrack}
            creating={create.isPending}
            onStart={(categoryId) =>
              start(categoryId, "categoryStep.startError", () => setChangingTrack(false))
            }
          />
        )}
        {stage === "form" && !showCategory && active && (
          <ApplicationForm
            application={active}
            category={categories.data.find((category) => category.id === active.categoryId)}
            typeHasOpenCategories={typeHasOpenCategories}
            typeHasCategories={categories.data.length > 0}
            user={user}
            onChangeTrack={() => setChangingTrack(true)}
          />
        )}
        {stage === "review" && <ReviewView />}
        {stage === "interview" && <SessionList projectId={projectId} />}
        {stage === "decision" && active && (
          <DecisionView
            application={active}
            onNewApplication={() => start(null, "categoryStep.startError")}
          />
        )}
      </div>
    </div>
  );
}
