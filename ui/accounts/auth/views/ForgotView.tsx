import { useRef, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { Mail } from "lucide-react";
import { Button, TextField } from "@/core/widgets";
import { useForgotPassword } from "../../api/forgot_password";
import { sanitizeEmail } from "../email_address";
import { confirmEmailField } from "./fields";
import { SubmitButton } from "./SubmitButton";
import type { ViewProps } from "./types";
import styles from "./views.module.css";

export function ForgotView({ go }: ViewProps) {
  const { t } = useTranslation("auth");
  const [email, setEmail] = useState("");
  const [running, setRunning] = useState(false);
  const emailInput = useRef<HTMLInputElement>(null);
  const forgotPassword = useForgotPassword();

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (running || email === "" || !confirmEmailField(emailInput.current, email)) return;
    const address = sanitizeEmail(email);
    setRunning(true);
    // The screen never tells whether the address is known, so the outcome is not looked at.
    await forgotPassword.mutateAsync(address).catch(() => {});
    go("forgot-otp", { email: address });
  };

  return (
    <form className={styles.view} onSubmit={submit} noValidate>
      <header className={styles.header}>
        <h1 className={styles.title}>{t("forgot.title")}</h1>
        <p className={styles.subtitle}>{t("forgot.subtitle")}</p>
      </header>
      <div className={styles.fields}>
        <TextField
          ref={emailInput}
          label={t("fields.email")}
          icon={<Mail size={16} />}
          type="email"
          autoComplete="email"
          required
          placeholder={t("fields.emailPlaceholder")}
          value={email}
          onChange={(event) => setEmail(event.target.value)}
          autoFocus
        />
      </div>
      <SubmitButton label={t("forgot.submit")} running={running} disabled={email === ""} />
      <Button
        type="button"
        variant="secondary"
        size="md"
        fullWidth
        className={styles.alternate}
        onClick={() => go("login")}
      >
        {t("forgot.back")}
      </Button>
    </form>
  );
}
