import clsx from "clsx";
import { Play, WifiOff } from "lucide-react";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { mediaUrl } from "@/core/api/media_url";
import { usePageBackdrop, useRandomBackground } from "@/core/backdrop";
import { useProjectSelection, usePublishedProjects } from "@/core/project";
import { useSession } from "@/core/session";
import { Button } from "@/core/widgets";
import { usePatchNotes } from "../api/get_patch_notes";
import { useSiteState } from "../api/get_site_state";
import {
  actionArea,
  evaluateGate,
  onboardingStep,
  pickNotice,
  playLabelKey,
  showServerPill,
} from "../model/play_gate";
import { usePlayStore } from "../store/play_store";
import { BanDialog } from "./BanDialog";
import { BanPanel } from "./BanPanel";
import { CheckPanel } from "./CheckPanel";
import { NoticeBanner } from "./NoticeBanner";
import { OnboardingCard } from "./OnboardingCard";
import { ProjectDropdown, SwitcherArrows } from "./ProjectSwitcher";
import { PromoCards, promoCards } from "./PromoCards";
import { QueuePanel } from "./QueuePanel";
import { ServerPill } from "./ServerPill";
import { useHubOpening } from "./use_hub_opening";
import { useLaunchPress } from "./use_launch_press";
import styles from "./Hub.module.css";

const PATCH_NOTES_PERIOD_MS = 60_000;

function OfflineLine({ text }: { text: string }) {
  return (
    <p className={styles.mutedLine} data-testid="action-muted">
      <WifiOff size={16} aria-hidden="true" />
      {text}
    </p>
  );
}

export function HubPage() {
  const { t } = useTranslation();
  const user = useSession((state) => state.user);
  const opening = useHubOpening();
  const randomBackground = useRandomBackground();
  const [banDialogOpen, setBanDialogOpen] = useState(false);
  const launch = useLaunchPress();

  const projects = usePublishedProjects().data ?? [];
  const siteState = useSiteState().data;
  const selectedProjectId = useProjectSelection((state) => state.selectedProjectId);
  const serverStatus = usePlayStore((state) => state.serverStatus);
  const downloadState = usePlayStore((state) => state.downloadState);
  const queueState = usePlayStore((state) => state.queueState);

  const gate = evaluateGate({
    projects,
    selectedProjectId,
    user,
    siteState,
    gamePath: opening.gamePath,
    gamePathUnreadable: opening.gamePathUnreadable,
    launcherVersion: opening.launcherVersion,
    serverStatus,
    downloadState,
    queueState,
    rulesRead: opening.rulesRead,
  });
  const project = gate.project;
  const patchNotes = usePatchNotes(project?.id ?? null, PATCH_NOTES_PERIOD_MS).data;

  useEffect(() => {
    void useSession.getState().refreshUser();
  }, []);

  usePageBackdrop({
    backgroundColor: "#050505",
    tone: "hero",
    backgroundSrc: mediaUrl(project?.launcherHeroImageUrl) ?? randomBackground,
  });

  const shownId = project?.id ?? null;
  useEffect(() => {
    const selection = useProjectSelection.getState();
    if (shownId !== null && shownId !== selection.selectedProjectId) selection.select(shownId);
  }, [shownId]);

  const gameServerId = project?.defaultGameServerId || null;
  useEffect(() => {
    if (gameServerId) void usePlayStore.getState().checkForUpdates(gameServerId);
  }, [gameServerId]);

  const ban = user?.ban ?? null;
  useEffect(() => {
    if (!ban) setBanDialogOpen(false);
  }, [ban]);

  const notice = pickNotice(gate, siteState);
  const area = actionArea(gate, downloadState, queueState);
  const step = onboardingStep(gate, opening.rulesRead);
  const several = projects.length > 1;
  const select = (id: string) => useProjectSelection.getState().select(id);
  const title = (project?.launcherTitle || project?.name || "MORVANE RP").toUpperCase();
  const description =
    project?.launcherDescription || project?.description || t("hub:hero.descriptionFallback");

  return (
    <div className={styles.hub} data-testid="hub">
      <header className={styles.topBar}>
        <div className={styles.topLeft}>
          {showServerPill(gate) && <ServerPill status={serverStatus} />}
        </div>
        <div className={styles.topRight}>
          {several && project && (
            <ProjectDropdown projects={projects} shown={project} onSelect={select} />
          )}
        </div>
      </header>

      {several && project && (
        <SwitcherArrows projects={projects} shown={project} onSelect={select} />
      )}

      <div
        key={shownId ?? "none"}
        className={clsx(
          styles.hero,
          several && styles.heroWide,
          area === "queue" && styles.heroQueued,
        )}
        data-testid="hub-hero"
      >
        <h1 className={styles.title}>{title}</h1>
        <p className={styles.description}>{description}</p>
        {notice && <NoticeBanner notice={notice} />}

        <div className={styles.actionArea} data-testid="action-area" data-area={area}>
          {area === "ban" && ban && <BanPanel ban={ban} onDetails={() => setBanDialogOpen(true)} />}
          {area === "noServer" && <OfflineLine text={t("hub:server.noneAvailable")} />}
          {area === "check" && <CheckPanel download={downloadState} />}
          {area === "offline" && <OfflineLine text={t("hub:server.offlineMessage")} />}
          {area === "queue" && (
            <QueuePanel
              queue={queueState}
              onLeave={() => {
                usePlayStore
                  .getState()
                  .leaveQueue()
                  .catch(() => {
                    // The queue is already reset locally; the hub has nothing to add.
                  });
              }}
            />
          )}
          {/* Until the game folder has been read the label would flash "install required". */}
          {area === "play" && opening.ready && (
            <Button
              variant="primary"
              size="xl"
              className={clsx(styles.playButton, !gate.canPlay && styles.playDisabled)}
              disabled={!gate.canPlay}
              loading={launch.busy}
              icon={
                gate.canPlay ? <Play size={20} fill="currentColor" aria-hidden="true" /> : undefined
              }
              onClick={() => launch.press(project?.defaultGameServerId)}
              data-testid="play-button"
            >
              {t(playLabelKey(gate))}
            </Button>
          )}
        </div>

        {step && opening.ready && (
          <OnboardingCard
            step={step}
            onRulesRead={opening.acknowledgeRules}
            compact={area === "queue"}
          />
        )}
      </div>

      <PromoCards
        cards={promoCards(
          (key, values) => t(key, values ?? {}) as string,
          project,
          gate,
          serverStatus,
          patchNotes?.[0],
        )}
        project={project}
      />

      {ban && (
        <BanDialog
          open={banDialogOpen}
          onClose={() => setBanDialogOpen(false)}
          ban={ban}
          hasContestedBan={user?.hasContestedBan === true}
        />
      )}
    </div>
  );
}
