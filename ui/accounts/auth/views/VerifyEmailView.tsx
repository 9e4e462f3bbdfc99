import { useEffect, useRef, useState, type FormEvent } from "react";
import { useNavigate } from "react-router";
import { useTranslation } from "react-i18next";
import { toast } from "@/core/toasts";
import { useSendVerification } from "../../api/send_verification";
import { useVerifyEmail } from "../../api/verify_email";
import { CodeInput } from "../CodeInput";
import { isComplete } from "../code_input";
import { runTogetherErrorMessage, serverMessage } from "../error_rules";
import { PENDING_VERIFICATION_KEY } from "../pending_verification";
import { SubmitButton } from "./SubmitButton";
import type { ViewProps } from "./types";
import { ViewForm } from "./ViewForm";
import styles from "./views.module.css";

export function VerifyEmailView({ carried }: ViewProps) {
  const { t } = useTranslation("auth");
  const navigate = useNavigate();
  const [code, setCode] = useState("");
  const [running, setRunning] = useState(false);
  const [resending, setResending] = useState(false);
  // Bumped by a refused code: once the boxes are enabled again, the keyboard goes back to the first.
  const [refusals, setRefusals] = useState(0);
  const firstBox = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (refusals > 0) firstBox.current?.focus();
  }, [refusals]);
  const verifyEmail = useVerifyEmail();
  const sendVerification = useSendVerification();

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (running || !isComplete(code)) return;
    setRunning(true);
    try {
      await verifyEmail.mutateAsync(code);
    } catch (failure) {
      toast.error(
        t("verifyEmail.errorTitle"),
        runTogetherErrorMessage(serverMessage(failure), t("verifyEmail.errorDefault")),
      );
      setCode("");
      setRunning(false);
      setRefusals((count) => count + 1);
      return;
    }
    // The address is verified either way; a record left behind expires on its own.
    await window.api.store
      .delete(PENDING_VERIFICATION_KEY)
      .catch((error) => console.error("Could not delete the pending e-mail verification:", error));
    navigate("/linking");
  };

  const resend = async () => {
    if (resending) return;
    setResending(true);
    try {
      await sendVerification.mutateAsync();
      toast.success(t("verifyEmail.resendSuccessTitle"), t("verifyEmail.resendSuccessMessage"));
    } catch {
      toast.error(t("verifyEmail.resendErrorTitle"), t("verifyEmail.resendErrorMessage"));
    } finally {
      setResending(false);
    }
  };

  return (
    <ViewForm
      title={t("verifyEmail.title")}
      subtitle={t("verifyEmail.sentTo")}
      note={<p className={styles.address}>{carried.email}</p>}
      onSubmit={(event) => void submit(event)}
    >
      <CodeInput
        value={code}
        onChange={setCode}
        disabled={running}
        autoFocus
        firstBoxRef={firstBox}
      />
      <SubmitButton
        label={t("verifyEmail.submit")}
        running={running}
        disabled={!isComplete(code)}
      />
      <button
        type="button"
        className={styles.plainButton}
        onClick={() => void resend()}
        disabled={resending}
      >
        {t("verifyEmail.resend")}
      </button>
    </ViewForm>
  );
}
