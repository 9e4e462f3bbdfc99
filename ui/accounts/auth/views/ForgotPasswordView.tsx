import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { LockKeyhole } from "lucide-react";
import { toast } from "@/core/toasts";
import { TextField } from "@/core/widgets";
import { useResetPassword } from "../../api/reset_password";
import { runTogetherErrorMessage, serverMessage } from "../error_rules";
import { PASSWORD_PLACEHOLDER } from "./fields";
import { SubmitButton } from "./SubmitButton";
import type { ViewProps } from "./types";
import styles from "./views.module.css";

export const MIN_PASSWORD_LENGTH = 8;

/** Counted in characters as the user sees them, not in UTF-16 units. */
const length = (text: string) => [...text].length;

export function ForgotPasswordView({ go, carried }: ViewProps) {
  const { t } = useTranslation(["auth", "common"]);
  const [password, setPassword] = useState("");
  const [confirmation, setConfirmation] = useState("");
  const [running, setRunning] = useState(false);
  const resetPassword = useResetPassword();
  const mismatch = confirmation !== "" && confirmation !== password;
  const acceptable = length(password) >= MIN_PASSWORD_LENGTH && password === confirmation;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (running) return;
    if (password !== confirmation) {
      toast.error(t("resetPassword.errorMismatchTitle"), t("resetPassword.errorMismatchMessage"));
      return;
    }
    if (!acceptable) return;
    setRunning(true);
    try {
      await resetPassword.mutateAsync({
        resetToken: carried.resetToken ?? "",
        newPassword: password,
      });
      toast.success(t("resetPassword.successTitle"), t("resetPassword.successMessage"));
      go("login");
    } catch (failure) {
      toast.error(
        t("resetPassword.errorTitle"),
        runTogetherErrorMessage(serverMessage(failure), t("resetPassword.errorDefault")),
      );
      setRunning(false);
    }
  };

  return (
    <form className={styles.view} onSubmit={submit} noValidate>
      <header className={styles.header}>
        <h1 className={styles.title}>{t("resetPassword.title")}</h1>
        <p className={styles.subtitle}>{t("resetPassword.subtitle")}</p>
      </header>
      <div className={styles.fields}>
        <TextField
          label={t("fields.newPassword")}
          icon={<LockKeyhole size={16} />}
          type="password"
          autoComplete="new-password"
          required
          placeholder={PASSWORD_PLACEHOLDER}
          value={password}
          onChange={(event) => setPassword(event.target.value)}
          autoFocus
        />
        <TextField
          label={t("fields.confirmPassword")}
          icon={<LockKeyhole size={16} />}
          type="password"
          autoComplete="new-password"
          required
          placeholder={PASSWORD_PLACEHOLDER}
          value={confirmation}
          onChange={(event) => setConfirmation(event.target.value)}
          error={mismatch ? t("resetPassword.mismatch") : undefined}
        />
      </div>
      <SubmitButton label={t("common:actions.confirm")} running={running} disabled={!acceptable} />
    </form>
  );
}
