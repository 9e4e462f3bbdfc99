import { useNavigate } from "react-router";
import { useTranslation } from "react-i18next";
import { AlertTriangle } from "lucide-react";
import { useSession } from "@/core/session";
import { Button, FieldLabel } from "@/core/widgets";
import { PictureScreen } from "../screen/PictureScreen";
import { ScreenHeader } from "../screen/ScreenHeader";
import { LinkCard } from "./LinkCard";
import { linkState } from "./link_state";
import { StepIndicator } from "./StepIndicator";
import { useLinkReturn } from "./use_link_return";
import styles from "./LinkingScreen.module.css";

/** Discord first, then Steam: both must be linked before any signed-in route opens. */
export function LinkingScreen() {
  const { t } = useTranslation("linking");
  const navigate = useNavigate();
  const user = useSession((state) => state.user);
  const linkDiscord = useSession((state) => state.linkDiscord);
  const linkSteam = useSession((state) => state.linkSteam);
  const refreshing = useLinkReturn();
  const state = linkState(user);

  const discordText =
    state.discordLinked && user?.discordUsername
      ? `@${user.discordUsername}`
      : t("discord.description");
  const steamText =
    state.steamCard === "linked" && user?.steamUsername
      ? user.steamUsername
      : t("steam.description");
  const cards = [
    {
      service: "discord",
      title: "Discord",
      state: state.discordCard,
      text: discordText,
      link: linkDiscord,
    },
    {
      service: "steam",
      title: "Steam",
      state: state.steamCard,
      text: steamText,
      link: linkSteam,
    },
  ] as const;
  const ctaLabel = state.ready ? t("cta.ready") : t("cta.pending");

  return (
    <PictureScreen className={styles.screen} panelClassName={styles.panel}>
      <ScreenHeader
        size="medium"
        eyebrow={
          <FieldLabel as="p" variant="eyebrow">
            {t("eyebrow")}
          </FieldLabel>
        }
        title={t("title")}
        subtitle={t("subtitle")}
      />

      <StepIndicator
        discordLinked={state.discordLinked}
        steamLinked={state.steamLinked}
        currentStep={state.currentStep}
      />

      <div className={styles.cards}>
        {cards.map(({ link, ...card }) => (
          <LinkCard key={card.service} {...card} onLink={() => void link()} />
        ))}
      </div>

      {!state.discordLinked && (
        <p className={styles.notice}>
          <AlertTriangle size={16} aria-hidden="true" />
          {t("discordFirstHint")}
        </p>
      )}

      <div className={styles.footer}>
        <Button
          variant="primary"
          size="lg"
          fullWidth
          disabled={!state.ready}
          loading={refreshing}
          aria-label={ctaLabel}
          onClick={() => {
            navigate("/hub");
          }}
        >
          {refreshing ? undefined : ctaLabel}
        </Button>
        {state.ready && <p className={styles.allLinked}>{`✓ ${t("allLinkedMessage")}`}</p>}
      </div>
    </PictureScreen>
  );
}
