import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "@/core/toasts";
import { useResetPassword } from "../../api/reset_password";
import { runTogetherErrorMessage, serverMessage } from "../error_rules";
import { SubmitButton } from "./SubmitButton";
import type { ViewProps } from "./types";
import { ViewForm } from "./ViewForm";
import { PasswordField } from "./AuthFields";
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
    <ViewForm
      title={t("resetPassword.title")}
      subtitle={t("resetPassword.subtitle")}
      onSubmit={(event) => void submit(event)}
    >
      <div className={styles.fields}>
        <PasswordField
          fresh
          label={t("fields.newPassword")}
          value={password}
          onValue={setPassword}
          autoFocus
        />
        <PasswordField
          fresh
          label={t("fields.confirmPassword")}
          value={confirmation}
          onValue={setConfirmation}
          error={mismatch ? t("resetPassword.mismatch") : undefined}
        />
      </div>
      <SubmitButton label={t("common:actions.confirm")} running={running} disabled={!acceptable} />
    </ViewForm>
  );
}
