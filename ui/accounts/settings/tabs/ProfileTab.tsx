import { useState } from "react";
import { useTranslation } from "react-i18next";
import { useSession } from "@/core/session";
import { avatarUrl } from "@/core/sidebar/identity";
import { Button, Switch, TextField } from "@/core/widgets";
import styles from "./tabs.module.css";

/** The first two characters of the name in upper case, or "U" without a name. */
export function initials(username: string | null | undefined): string {
  const text = (username ?? "").slice(0, 2).toUpperCase();
  return text || "U";
}

export function ProfileTab() {
  const { t } = useTranslation("settings");
  const user = useSession((state) => state.user);
  const [newsletter, setNewsletter] = useState(false);
  const [pictureFailed, setPictureFailed] = useState(false);
  const picture = avatarUrl(user, 128);

  return (
    <div className={styles.tab}>
      <section className={styles.card}>
        <div className={styles.avatarRow}>
          <span className={styles.avatar} aria-hidden="true">
            {picture && !pictureFailed ? (
              <img src={picture} alt="" onError={() => setPictureFailed(true)} />
            ) : (
              initials(user?.username)
            )}
          </span>
          <div className={styles.avatarText}>
            <p className={styles.strong}>{t("profile.avatarTitle")}</p>
            <p className={styles.hint}>{t("profile.avatarFormats")}</p>
          </div>
          {/* The picture always comes from Discord; there is nothing to upload it to. */}
          <div className={styles.inlineActions}>
            <Button size="sm" variant="secondary">
              {t("profile.change")}
            </Button>
            <Button size="sm" variant="danger">
              {t("profile.delete")}
            </Button>
          </div>
        </div>
      </section>
      <section className={styles.card}>
        <TextField
          label={t("profile.displayName")}
          value={user?.username ?? ""}
          placeholder={user?.username || t("profile.displayNamePlaceholder")}
          disabled
          readOnly
        />
      </section>
      <section className={`${styles.card} ${styles.switchRow}`}>
        <div>
          <p className={styles.strong} id="settings-newsletter">
            {t("profile.newsletter")}
          </p>
          <p className={styles.hint}>{t("profile.newsletterHint")}</p>
        </div>
        <Switch checked={newsletter} onChange={setNewsletter} label={t("profile.newsletter")} />
      </section>
    </div>
  );
}
