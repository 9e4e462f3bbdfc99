import { useState } from "react";
import { useNavigate } from "react-router";
import { useTranslation } from "react-i18next";
import { AlertTriangle } from "lucide-react";
import { useRandomBackground } from "@/core/backdrop";
import { useSession } from "@/core/session";
import { Button } from "@/core/widgets";
import { LinkCard } from "./LinkCard";
import { linkState } from "./link_state";
import { DiscordLogo, SteamLogo } from "./ServiceLogo";
import { StepIndicator } from "./StepIndicator";
import { useLinkReturn } from "./use_link_return";
import styles from "./LinkingScreen.module.css";

/** Discord first, then Steam: both must be linked before any signed-in route opens. */
export function LinkingScreen() {
  const { t } = useTranslation("linking");
  const navigate = useNavigate();
  const background = useRandomBackground();
  const [pictureFailed, setPictureFailed] = useState(false);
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
  const ctaLabel = state.ready ? t("cta.ready") : t("cta.pending");

  return (
    <div className={styles.screen}>
      <section className={styles.left}>
        <header className={styles.header}>
          <p className={styles.eyebrow}>
            <span className={styles.diamond} aria-hidden="true" />
            {t("eyebrow")}
          </p>
          <h1 className={styles.title}>{t("title")}</h1>
          <p className={styles.subtitle}>{t("subtitle")}</p>
        </header>

        <StepIndicator
          discordLinked={state.discordLinked}
          steamLinked={state.steamLinked}
          currentStep={state.currentStep}
        />

        <div className={styles.cards}>
          <LinkCard
            service="discord"
            title="Discord"
            logo={<DiscordLogo />}
            state={state.discordCard}
            text={discordText}
            onLink={() => void linkDiscord()}
          />
          <LinkCard
            service="steam"
            title="Steam"
            logo={<SteamLogo />}
            state={state.steamCard}
            text={steamText}
            onLink={() => void linkSteam()}
          />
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
            onClick={() => navigate("/hub")}
          >
            {refreshing ? undefined : ctaLabel}
          </Button>
          {state.ready && <p className={styles.allLinked}>{`✓ ${t("allLinkedMessage")}`}</p>}
        </div>
      </section>
      <div className={styles.right} aria-hidden="true">
        {!pictureFailed && (
          <img
            className={styles.picture}
            src={background}
            alt=""
            onError={() => setPictureFailed(true)}
          />
        )}
        <div className={styles.shade} />
      </div>
    </div>
  );
}
