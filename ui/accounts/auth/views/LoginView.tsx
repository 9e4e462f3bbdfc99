import { useState, type FormEvent, type KeyboardEvent } from "react";
import { useNavigate } from "react-router";
import { useTranslation } from "react-i18next";
import { Mail, LockKeyhole } from "lucide-react";
import { useSession } from "@/core/session";
import { toast } from "@/core/toasts";
import { Button, TextField } from "@/core/widgets";
import { serverMessage, signInErrorMessage } from "../error_rules";
import { PASSWORD_PLACEHOLDER } from "./fields";
import { SubmitButton } from "./SubmitButton";
import type { ViewProps } from "./types";
import styles from "./views.module.css";

export function LoginView({ go, holdForwarding }: ViewProps) {
  const { t } = useTranslation("auth");
  const navigate = useNavigate();
  const login = useSession((state) => state.login);
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [remember, setRemember] = useState(false);
  const [running, setRunning] = useState(false);
  const filled = email !== "" && password !== "";

  const submit = async () => {
    if (running || !filled) return;
    setRunning(true);
    // The session is active before the sign-in's last step (game detection) ends; move on after it.
    holdForwarding(true);
    try {
      await login(email, password, remember);
      navigate("/hub");
    } catch (failure) {
      toast.error(
        t("login.errorTitle"),
        signInErrorMessage(serverMessage(failure), t("login.errorDefault")),
      );
      setRunning(false);
      holdForwarding(false);
    }
  };

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    void submit();
  };

  // Enter submits from anywhere in the view, the remember box included; buttons keep their own Enter.
  const onKeyDown = (event: KeyboardEvent) => {
    const target = event.target as HTMLElement;
    if (event.key !== "Enter" || target.tagName === "BUTTON" || target.tagName === "A") return;
    event.preventDefault();
    void submit();
  };

  return (
    <form className={styles.view} onSubmit={onSubmit} onKeyDown={onKeyDown} noValidate>
      <header className={styles.header}>
        <h1 className={styles.title}>{t("login.title")}</h1>
        <p className={styles.subtitle}>{t("login.subtitle")}</p>
      </header>
      <div className={styles.fields}>
        <TextField
          label={t("fields.email")}
          icon={<Mail size={16} />}
          type="email"
          autoComplete="email"
          placeholder={t("fields.emailPlaceholder")}
          value={email}
          onChange={(event) => setEmail(event.target.value)}
          autoFocus
        />
        <TextField
          label={t("fields.password")}
          icon={<LockKeyhole size={16} />}
          type="password"
          autoComplete="current-password"
          placeholder={PASSWORD_PLACEHOLDER}
          value={password}
          onChange={(event) => setPassword(event.target.value)}
        />
      </div>
      <div className={styles.row}>
        <label className={styles.check}>
          <input
            type="checkbox"
            checked={remember}
            onChange={(event) => setRemember(event.target.checked)}
          />
          <span className={styles.checkBox} aria-hidden="true" />
          {t("login.remember")}
        </label>
        <button type="button" className={styles.textLink} onClick={() => go("forgot")}>
          {t("login.forgotLink")}
        </button>
      </div>
      <SubmitButton label={t("login.submit")} running={running} disabled={!filled} />
      <Button
        type="button"
        variant="secondary"
        size="md"
        fullWidth
        className={styles.alternate}
        onClick={() => go("register")}
      >
        <span className={styles.alternateLead}>{t("login.noAccount")}</span>{" "}
        <span className={styles.alternateLink}>{t("login.signUpLink")}</span>
      </Button>
    </form>
  );
}
