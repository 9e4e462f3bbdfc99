// The card variants: the characters about as wide as the cards draw them, once and twice over.
import character1 from "@assets/characters/character_1_card.png";
import character1Small from "@assets/characters/character_1_card_small.png";
import character2 from "@assets/characters/character_2_card.png";
import character2Small from "@assets/characters/character_2_card_small.png";
import { useState } from "react";
import { useNavigate } from "react-router";
import { mediaUrl } from "@/core/api/media_url";
import type { PatchNote, ProjectRecord } from "@/core/api/records";
import {
  resolveCardLayout,
  textColumnLeft,
  MIN_CARD_WIDTH,
  type PromoCardKind,
} from "../model/card_layout";
import type { Gate } from "../model/play_gate";
import type { ServerStatus } from "../model/queue";
import styles from "./Hub.module.css";
import { ACCENT_COLOR } from "@/core/theme/accent";

export interface PromoCard {
  kind: PromoCardKind;
  tag: string;
  tagColor: string;
  title: string;
  subtitle: string;
  image: string;
  fallbackImage: string;
  to: string;
}

type T = (key: string, values?: Record<string, unknown>) => string;

// Each built-in picture by its widths: the engine decodes the one that covers the drawn width at
// the screen's density, not the largest. A project's own picture comes as one file.
const BUILT_IN_WIDTHS: Readonly<Record<string, string>> = {
  [character1]: `${character1Small} 240w, ${character1} 460w`,
  [character2]: `${character2Small} 240w, ${character2} 460w`,
};

/** The cards to show, in no particular order; Card layout orders them. */
export function promoCards(
  t: T,
  project: ProjectRecord | null,
  gate: Gate,
  serverStatus: ServerStatus,
  latestNote: PatchNote | undefined,
): PromoCard[] {
  const capabilities = project?.capabilities ?? [];
  const cards: PromoCard[] = [];
  const image = (text: string | null | undefined, fallback: string) => mediaUrl(text) ?? fallback;
  if (capabilities.includes("PATCH_NOTES")) {
    cards.push({
      kind: "patch",
      tag: t("hub:promo.patch.tag"),
      tagColor: ACCENT_COLOR,
      title: project?.launcherPatchTitle || t("hub:promo.patch.defaultTitle"),
      subtitle:
        project?.launcherPatchSubtitle || latestNote?.title || t("hub:promo.patch.defaultSub"),
      image: image(project?.launcherPatchImageUrl, character1),
      fallbackImage: character1,
      to: "/patchnotes",
    });
  }
  if (capabilities.includes("WHITELIST") || capabilities.includes("RECRUITMENT")) {
    const status = gate.whitelistStatus;
    cards.push({
      kind: "recruitment",
      tag: t(
        status === "accepted"
          ? "hub:promo.whitelist.tagAccepted"
          : status === "pending"
            ? "hub:promo.whitelist.tagPending"
            : "hub:promo.whitelist.tagDefault",
      ),
      tagColor: status === "accepted" ? "#22c55e" : status === "pending" ? "#f59e0b" : ACCENT_COLOR,
      title: project?.launcherRecruitmentTitle || t("hub:promo.whitelist.defaultTitle"),
      subtitle:
        status === "accepted"
          ? t("hub:promo.whitelist.subAccepted")
          : status === "pending"
            ? t("hub:promo.whitelist.subPending")
            : project?.launcherRecruitmentSubtitle || t("hub:promo.whitelist.subDefault"),
      image: image(project?.launcherRecruitmentImageUrl, character2),
      fallbackImage: character2,
      to: "/recruitment",
    });
  }
  let title: string;
  let subtitle: string;
  if (!gate.playableServer) {
    title = t("hub:promo.community.noServerTitle");
    subtitle = t("hub:promo.community.noServerSub");
  } else if (serverStatus.online) {
    title = t("hub:promo.community.playersTitle", { count: serverStatus.players });
    subtitle =
      project?.launcherCommunitySubtitle ||
      t("hub:promo.community.onlineSubDefault", {
        count: serverStatus.players,
        max: serverStatus.maxPlayers,
      });
  } else {
    title = project?.launcherCommunityTitle || t("hub:promo.community.offlineTitle");
    subtitle = t("hub:promo.community.offlineSub");
  }
  cards.push({
    kind: "community",
    tag: t("hub:promo.community.tag"),
    tagColor: "#818cf8",
    title,
    subtitle,
    image: image(project?.launcherCommunityImageUrl, character2),
    fallbackImage: character2,
    to: "/tickets",
  });
  return cards;
}

function CardImage({
  src,
  fallback,
  drawnWidth,
  style,
}: {
  src: string;
  fallback: string;
  drawnWidth: number;
  style: React.CSSProperties;
}) {
  const [failed, setFailed] = useState(false);
  const shown = failed ? fallback : src;
  const widths = BUILT_IN_WIDTHS[shown];
  return (
    <img
      className={styles.cardImage}
      src={shown}
      srcSet={widths}
      sizes={widths ? `${drawnWidth}px` : undefined}
      alt=""
      aria-hidden="true"
      draggable={false}
      style={style}
      onError={() => setFailed(true)}
    />
  );
}

export function PromoCards({
  cards,
  project,
}: {
  cards: PromoCard[];
  project: ProjectRecord | null;
}) {
  const navigate = useNavigate();
  const overrides = project?.launcherCardsLayout ?? {};
  return (
    <div className={styles.cards} data-testid="promo-cards">
      {cards.map((card) => {
        const layout = resolveCardLayout(card.kind, overrides[card.kind]);
        const textLeft = textColumnLeft(layout);
        return (
          <button
            key={card.kind}
            type="button"
            className={styles.card}
            data-card={card.kind}
            onClick={() => {
              navigate(card.to);
            }}
            style={{
              order: layout.order,
              flex: `0 1 ${layout.width}px`,
              minWidth: MIN_CARD_WIDTH,
              height: layout.height,
              transform:
                layout.offsetX || layout.offsetY
                  ? `translate(${layout.offsetX}px, ${layout.offsetY}px)`
                  : undefined,
            }}
          >
            <span
              className={styles.cardGlow}
              style={{
                background: `radial-gradient(circle at 20% 100%, ${card.tagColor}33, transparent 65%)`,
              }}
            />
            <CardImage
              src={card.image}
              fallback={card.fallbackImage}
              drawnWidth={layout.imageWidth}
              style={{
                width: layout.imageWidth,
                height: layout.imageHeight,
                left: layout.imageOffsetX,
                bottom: -layout.imageOffsetY,
              }}
            />
            <span
              className={styles.cardText}
              style={{
                left: textLeft,
                right: layout.textWidth > 0 ? undefined : 14,
                width: layout.textWidth > 0 ? layout.textWidth : undefined,
                transform: layout.textOffsetY ? `translateY(${layout.textOffsetY}px)` : undefined,
              }}
            >
              <span
                className={styles.cardTag}
                style={{
                  color: card.tagColor,
                  borderColor: `${card.tagColor}66`,
                  background: `${card.tagColor}1f`,
                }}
              >
                {card.tag}
              </span>
              <span className={styles.cardTitle}>{card.title}</span>
              <span className={styles.cardSubtitle}>{card.subtitle}</span>
            </span>
          </button>
        );
      })}
    </div>
  );
}
