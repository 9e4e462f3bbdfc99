import { useRef, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { useForgotPassword } from "../../api/forgot_password";
import { sanitizeEmail } from "../email_address";
import { SubmitButton } from "./SubmitButton";
import { useEmailCheck } from "./use_email_check";
import type { ViewProps } from "./types";
import { ViewForm } from "./ViewForm";
import { AlternateButton } from "./AlternateButton";
import { EmailField } from "./AuthFields";
import styles from "./views.module.css";

export function ForgotView({ go }: ViewProps) {
  const { t } = useTranslation("auth");
  const [email, setEmail] = useState("");
  const [running, setRunning] = useState(false);
  const emailInput = useRef<HTMLInputElement>(null);
  const emailCheck = useEmailCheck(emailInput);
  const forgotPassword = useForgotPassword();

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (running || email === "" || !emailCheck.confirm(email)) return;
    const address = sanitizeEmail(email);
    setRunning(true);
    // The screen never tells whether the address is known, so the outcome is not looked at.
    await forgotPassword.mutateAsync(address).catch(() => {});
    go("forgot-otp", { email: address });
  };

  return (
    <ViewForm
      title={t("forgot.title")}
      subtitle={t("forgot.subtitle")}
      onSubmit={(event) => void submit(event)}
    >
      <div className={styles.fields}>
        <EmailField
          ref={emailInput}
          required
          value={email}
          error={emailCheck.error}
          onValue={(value) => {
            setEmail(value);
            emailCheck.edited();
          }}
          autoFocus
        />
      </div>
      <SubmitButton label={t("forgot.submit")} running={running} disabled={email === ""} />
      <AlternateButton onClick={() => go("login")}>{t("forgot.back")}</AlternateButton>
    </ViewForm>
  );
}
