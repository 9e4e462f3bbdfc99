import { useTranslation } from "react-i18next";
import {
  chooseMotionPreference,
  MOTION_PREFERENCES,
  useMotionStore,
  type MotionPreference,
} from "@/core/motion";
import { toast } from "@/core/toasts";
import { Button } from "@/core/widgets";
import styles from "./tabs.module.css";

const labelKey: Record<MotionPreference, string> = {
  system: "account.animationsSystem",
  reduced: "account.animationsReduced",
  full: "account.animationsFull",
};

/** Animations: the system's setting, fewer, or all of them; the choice holds from the next frame on. */
export function MotionChoice() {
  const { t } = useTranslation("settings");
  const current = useMotionStore((state) => state.preference);

  const choose = (preference: MotionPreference) => {
    if (preference === current) return;
    chooseMotionPreference(window.api, preference).catch((error) => {
      console.error("Storing the animations choice failed:", error);
      toast.error(t("account.animationsSaveErrorTitle"), t("account.animationsSaveErrorBody"));
    });
  };

  return (
    <section className={styles.card}>
      <div>
        <p className={styles.strong}>{t("account.animations")}</p>
        <p className={styles.hint}>{t("account.animationsHint")}</p>
      </div>
      <div className={styles.motionButtons} role="group" aria-label={t("account.animations")}>
        {MOTION_PREFERENCES.map((preference) => (
          <Button
            key={preference}
            size="sm"
            variant={preference === current ? "primary" : "secondary"}
            aria-pressed={preference === current}
            onClick={() => choose(preference)}
          >
            {t(labelKey[preference])}
          </Button>
        ))}
      </div>
    </section>
  );
}
