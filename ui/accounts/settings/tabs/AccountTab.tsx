import { useEffect, useState } from "react";
import { useNavigate } from "react-router";
import { useTranslation } from "react-i18next";
import { ClipboardCopy, ExternalLink, FolderOpen, LogOut, RefreshCw } from "lucide-react";
import { siteUrl } from "@/core/api/config";
import { useSession } from "@/core/session";
import { toast } from "@/core/toasts";
import { Button, TextField } from "@/core/widgets";
import { interfaceFacts } from "./diagnostic_facts";
import { MotionChoice } from "./MotionChoice";
import styles from "./tabs.module.css";

type Language = "fr" | "en";

export function AccountTab() {
  const { t } = useTranslation("settings");
  const navigate = useNavigate();
  const user = useSession((state) => state.user);
  const updateLocale = useSession((state) => state.updateLocale);
  const logout = useSession((state) => state.logout);
  const [changingLanguage, setChangingLanguage] = useState(false);
  const [checking, setChecking] = useState(false);
  const [version, setVersion] = useState<string | null>(null);
  const current: Language = user?.locale === "en" ? "en" : "fr";

  useEffect(() => {
    let open = true;
    window.api.app
      .getVersion()
      .then((text) => open && setVersion(text))
      .catch((error) => console.error("Reading the launcher version failed:", error));
    return () => {
      open = false;
    };
  }, []);

  const chooseLanguage = async (language: Language) => {
    if (language === current || changingLanguage) return;
    setChangingLanguage(true);
    try {
      await updateLocale(language);
    } catch {
      toast.error(t("account.languageUpdateErrorTitle"), t("account.languageUpdateErrorBody"));
    } finally {
      setChangingLanguage(false);
    }
  };

  const checkForUpdates = async () => {
    if (checking) return;
    setChecking(true);
    try {
      const outcome = await window.api.updater.check();
      if (outcome === "up-to-date")
        toast.info(t("account.upToDateTitle"), t("account.upToDateBody"));
      else if (outcome === "busy")
        toast.info(t("account.alreadyInProgressTitle"), t("account.alreadyInProgressBody"));
      else if (outcome === "error")
        toast.error(t("account.updateErrorTitle"), t("account.updateErrorBody"));
      // "found": the update overlay takes over from here.
    } finally {
      setChecking(false);
    }
  };

  const signOut = async () => {
    await logout();
    navigate("/auth");
  };

  const openLogsFolder = () => {
    window.api.app.openLogsFolder().catch((error) => {
      console.error("Opening the logs folder failed:", error);
      toast.error(t("account.openLogsErrorTitle"), t("account.openLogsErrorBody"));
    });
  };

  const copyDiagnostic = async () => {
    try {
      const text = await window.api.app.getDiagnostics(await interfaceFacts());
      await navigator.clipboard.writeText(text);
      toast.success(t("account.diagnosticCopiedTitle"), t("account.diagnosticCopiedBody"));
    } catch (error) {
      console.error("Copying the diagnostic failed:", error);
      toast.error(t("account.diagnosticErrorTitle"), t("account.diagnosticErrorBody"));
    }
  };

  const openResetPage = () => {
    void window.api.shell
      .openExternal(`${siteUrl.replace(/\/+$/, "")}/reset-password`)
      .catch(() => {});
  };

  return (
    <div className={`${styles.tab} ${styles.twoColumns}`}>
      <section className={styles.card}>
        <TextField
          label={t("account.email")}
          value={user?.email ?? ""}
          readOnly
          className={styles.dimmed}
        />
      </section>

      <section className={styles.card}>
        <p className={styles.strong}>{t("account.password")}</p>
        <p className={styles.hint}>{t("account.passwordHint")}</p>
        <Button
          variant="secondary"
          fullWidth
          icon={<ExternalLink size={15} />}
          onClick={openResetPage}
        >
          {t("account.resetPassword")}
        </Button>
      </section>

      <section className={styles.card}>
        <div>
          <p className={styles.strong}>{t("account.language")}</p>
          <p className={styles.hint}>{t("account.languageHint")}</p>
        </div>
        <div className={styles.languageButtons} role="group" aria-label={t("account.language")}>
          {(["fr", "en"] as const).map((language) => (
            <Button
              key={language}
              size="sm"
              variant={language === current ? "primary" : "secondary"}
              aria-pressed={language === current}
              disabled={changingLanguage}
              onClick={() => void chooseLanguage(language)}
            >
              {language === "fr" ? t("account.languageFrench") : t("account.languageEnglish")}
            </Button>
          ))}
        </div>
      </section>

      <MotionChoice />

      <section className={styles.card}>
        <p className={styles.strong}>{t("account.launcherVersion")}</p>
        <div className={styles.versionRow}>
          <span className={styles.hint}>{t("account.current")}</span>
          <span className={styles.versionBadge}>{version === null ? "…" : `v${version}`}</span>
        </div>
        <Button
          variant="secondary"
          fullWidth
          icon={<RefreshCw size={15} />}
          loading={checking}
          onClick={() => void checkForUpdates()}
        >
          {checking ? t("account.checking") : t("account.checkForUpdates")}
        </Button>
      </section>

      <section className={`${styles.card} ${styles.wide}`}>
        <p className={styles.strong}>{t("account.logs")}</p>
        <p className={styles.hint}>{t("account.logsHint")}</p>
        <Button
          variant="secondary"
          fullWidth
          icon={<FolderOpen size={15} />}
          onClick={openLogsFolder}
        >
          {t("account.openLogsFolder")}
        </Button>
        <Button
          variant="secondary"
          fullWidth
          icon={<ClipboardCopy size={15} />}
          onClick={() => void copyDiagnostic()}
        >
          {t("account.copyDiagnostic")}
        </Button>
      </section>

      <Button
        variant="danger"
        fullWidth
        className={styles.wide}
        icon={<LogOut size={15} />}
        onClick={() => void signOut()}
      >
        {t("account.logout")}
      </Button>
    </div>
  );
}
