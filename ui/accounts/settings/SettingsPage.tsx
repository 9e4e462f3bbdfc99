import { useRef, useState, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { usePageBackdrop, useRandomBackground } from "@/core/backdrop";
import { AccountTab } from "./tabs/AccountTab";
import { ConnectionsTab } from "./tabs/ConnectionsTab";
import { GameTab } from "./tabs/GameTab";
import { ProfileTab } from "./tabs/ProfileTab";
import { SanctionsTab } from "./tabs/SanctionsTab";
import styles from "./SettingsPage.module.css";

export const SETTINGS_TABS = [
  { id: "profil", label: "tabs.profile" },
  { id: "compte", label: "tabs.account" },
  { id: "sanctions", label: "tabs.sanctions" },
  { id: "connexions", label: "tabs.connections" },
  { id: "jeu", label: "tabs.game" },
] as const;

export type SettingsTabId = (typeof SETTINGS_TABS)[number]["id"];

export function SettingsPage() {
  const { t } = useTranslation("settings");
  const [tab, setTab] = useState<SettingsTabId>("profil");
  const picture = useRandomBackground();
  const tabs = useRef<Array<HTMLButtonElement | null>>([]);
  usePageBackdrop({ backgroundColor: "#050505", backgroundSrc: picture, tone: "soft" });

  // Arrow keys move along the strip, as in any tab list.
  const onKeyDown = (event: KeyboardEvent, index: number) => {
    if (event.key !== "ArrowLeft" && event.key !== "ArrowRight") return;
    event.preventDefault();
    const next =
      (index + (event.key === "ArrowRight" ? 1 : SETTINGS_TABS.length - 1)) % SETTINGS_TABS.length;
    setTab(SETTINGS_TABS[next].id);
    tabs.current[next]?.focus();
  };

  return (
    <div className={styles.page}>
      <h1 className={styles.title}>{t("title")}</h1>
      <div className={styles.strip} role="tablist" aria-label={t("title")}>
        {SETTINGS_TABS.map((entry, index) => (
          <button
            key={entry.id}
            ref={(element) => {
              tabs.current[index] = element;
            }}
            type="button"
            role="tab"
            id={`settings-tab-${entry.id}`}
            aria-selected={tab === entry.id}
            aria-controls="settings-panel"
            tabIndex={tab === entry.id ? 0 : -1}
            className={styles.tab}
            onClick={() => setTab(entry.id)}
            onKeyDown={(event) => onKeyDown(event, index)}
          >
            {t(entry.label)}
          </button>
        ))}
      </div>
      {/* Only the current tab exists; its key drops the state of the tab left behind. */}
      <div
        key={tab}
        id="settings-panel"
        role="tabpanel"
        aria-labelledby={`settings-tab-${tab}`}
        className={styles.panel}
      >
        {tab === "profil" && <ProfileTab />}
        {tab === "compte" && <AccountTab />}
        {tab === "sanctions" && <SanctionsTab />}
        {tab === "connexions" && <ConnectionsTab />}
        {tab === "jeu" && <GameTab />}
      </div>
    </div>
  );
}
