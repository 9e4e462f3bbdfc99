import { FolderOpen, Search } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Button, TextField } from "@/core/widgets";
import { useGameFolder, type GameStatus } from "./use_game_folder";
import styles from "./GameTab.module.css";

const STATUS_TEXT: Record<GameStatus, string> = {
  searching: "game.statusSearching",
  found: "game.statusFound",
  missing: "game.statusMissing",
  idle: "game.statusIdle",
};

export function GameTab() {
  const { t } = useTranslation("settings");
  const { path, status, saved, detect, change } = useGameFolder();
  const busy = status === "searching";

  return (
    <section className={styles.tab}>
      <div className={styles.row}>
        <TextField
          id="settings-game-folder"
          className={styles.field}
          label={t("game.installFolder")}
          icon={<FolderOpen size={16} />}
          value={path}
          placeholder={t("game.notConfigured")}
          readOnly
          inputClassName={styles.pathInput}
        />
        <div className={styles.actions}>
          <Button
            size="sm"
            variant="secondary"
            icon={<Search size={14} />}
            onClick={() => void detect()}
            disabled={busy}
          >
            {t("game.detect")}
          </Button>
          <Button size="sm" variant={saved ? "success" : "primary"} onClick={() => void change()}>
            {saved ? t("game.saved") : t("game.edit")}
          </Button>
        </div>
      </div>

      <div className={styles.statusBox} data-status={status}>
        <span className={styles.statusLabel}>{t("game.statusLabel")}</span>
        <p className={styles.statusText} role="status">
          {t(STATUS_TEXT[status])}
        </p>
        {path && status !== "idle" && (
          <p className={styles.path} title={path}>
            {path}
          </p>
        )}
      </div>
    </section>
  );
}
