import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "@/core/toasts";
import { useVerifyResetOtp } from "../../api/verify_reset_otp";
import { CodeInput } from "../CodeInput";
import { isComplete } from "../code_input";
import { runTogetherErrorMessage, serverMessage } from "../error_rules";
import { SubmitButton } from "./SubmitButton";
import type { ViewProps } from "./types";
import { ViewForm } from "./ViewForm";
import { AlternateButton } from "./AlternateButton";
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
    <ViewForm
      title={t("forgotOtp.title")}
      subtitle={
        <>
          {t("forgotOtp.sentTo")} <span className={styles.addressInline}>{carried.email}</span>
        </>
      }
      onSubmit={(event) => void submit(event)}
    >
      <CodeInput value={code} onChange={setCode} disabled={running} autoFocus />
      <SubmitButton label={t("forgotOtp.submit")} running={running} disabled={!isComplete(code)} />
      <AlternateButton onClick={() => go("login")}>{t("forgotOtp.back")}</AlternateButton>
    </ViewForm>
  );
}
