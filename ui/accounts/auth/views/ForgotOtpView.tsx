import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "@/core/toasts";
import { Button } from "@/core/widgets";
import { useVerifyResetOtp } from "../../api/verify_reset_otp";
import { CodeInput } from "../CodeInput";
import { isComplete } from "../code_input";
import { runTogetherErrorMessage, serverMessage } from "../error_rules";
import { SubmitButton } from "./SubmitButton";
import type { ViewProps } from "./types";
import styles from "./views.module.css";

export function ForgotOtpView({ go, carried }: ViewProps) {
  const { t } = useTranslation("auth");
  const [code, setCode] = useState("");
  const [running, setRunning] = useState(false);
  const verifyResetOtp = useVerifyResetOtp();

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (running || !isComplete(code)) return;
    setRunning(true);
    try {
      const resetToken = await verifyResetOtp.mutateAsync({
        email: carried.email ?? "",
        otp: code,
      });
      go("forgot-password", { resetToken });
    } catch (failure) {
      toast.error(
        t("forgotOtp.errorTitle"),
        runTogetherErrorMessage(serverMessage(failure), t("forgotOtp.errorDefault")),
      );
      setCode("");
      setRunning(false);
    }
  };

  return (
    <form className={styles.view} onSubmit={submit} noValidate>
      <header className={styles.header}>
        <h1 className={styles.title}>{t("forgotOtp.title")}</h1>
        <p className={styles.subtitle}>
          {t("forgotOtp.sentTo")} <span className={styles.addressInline}>{carried.email}</span>
        </p>
      </header>
      <CodeInput value={code} onChange={setCode} disabled={running} autoFocus />
      <SubmitButton label={t("forgotOtp.submit")} running={running} disabled={!isComplete(code)} />
      <Button
        type="button"
        variant="secondary"
        size="md"
        fullWidth
        className={styles.alternate}
        onClick={() => go("login")}
      >
        {t("forgotOtp.back")}
      </Button>
    </form>
  );
}
