import { useState, type FormEvent, type KeyboardEvent } from "react";
import { useNavigate } from "react-router";
import { useTranslation } from "react-i18next";
import { useSession } from "@/core/session";
import { toast } from "@/core/toasts";
import { serverMessage, signInErrorMessage } from "../error_rules";
import { SubmitButton } from "./SubmitButton";
import type { ViewProps } from "./types";
import { ViewForm } from "./ViewForm";
import { AlternateButton } from "./AlternateButton";
import { EmailField, PasswordField } from "./AuthFields";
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
    <ViewForm
      title={t("login.title")}
      subtitle={t("login.subtitle")}
      onSubmit={onSubmit}
      onKeyDown={onKeyDown}
    >
      <div className={styles.fields}>
        <EmailField value={email} onValue={setEmail} autoFocus />
        <PasswordField label={t("fields.password")} value={password} onValue={setPassword} />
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
      <AlternateButton onClick={() => go("register")}>
        <span className={styles.alternateLead}>{t("login.noAccount")}</span>{" "}
        <span className={styles.alternateLink}>{t("login.signUpLink")}</span>
      </AlternateButton>
    </ViewForm>
  );
}
