import { useRef, useState, type FormEvent, type MouseEvent } from "react";
import { useTranslation } from "react-i18next";
import { UserRound } from "lucide-react";
import { siteUrl } from "@/core/api/config";
import { useSession } from "@/core/session";
import { toast } from "@/core/toasts";
import { TextField } from "@/core/widgets";
import { useSendVerification } from "../../api/send_verification";
import { sanitizeEmail } from "../email_address";
import { runTogetherErrorMessage, serverMessage } from "../error_rules";
import { newPendingVerification, PENDING_VERIFICATION_KEY } from "../pending_verification";
import { SubmitButton } from "./SubmitButton";
import { useEmailCheck } from "./use_email_check";
import type { ViewProps } from "./types";
import { ViewForm } from "./ViewForm";
import { AlternateButton } from "./AlternateButton";
import { EmailField, PasswordField } from "./AuthFields";
import styles from "./views.module.css";

const site = siteUrl.replace(/\/+$/, "");

// The pages open in the system browser; a failure to hand them over leaves the form as it is.
function openSitePage(path: string) {
  return (event: MouseEvent) => {
    event.preventDefault();
    void window.api.shell.openExternal(site + path).catch(() => {});
  };
}

export function RegisterView({ go }: ViewProps) {
  const { t } = useTranslation("auth");
  const register = useSession((state) => state.register);
  const [username, setUsername] = useState("");
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [accepted, setAccepted] = useState(false);
  const [running, setRunning] = useState(false);
  const sendVerification = useSendVerification();
  const emailInput = useRef<HTMLInputElement>(null);
  const emailCheck = useEmailCheck(emailInput);
  // The account this view already created, so that a retry after a failed later step does not
  // register the same address again (the server would refuse it and the user would be stuck).
  const registered = useRef<{ username: string; email: string } | null>(null);
  const filled = username !== "" && email !== "" && password !== "";

  const submit = async () => {
    if (running || !filled || !emailCheck.confirm(email)) return;
    if (!accepted) {
      toast.error(t("register.cguRequiredTitle"), t("register.cguRequiredMessage"));
      return;
    }
    const address = sanitizeEmail(email);
    setRunning(true);
    try {
      const done = registered.current;
      const session = useSession.getState();
      if (
        !done ||
        done.email !== address ||
        done.username !== username ||
        !session.isAuthenticated
      ) {
        await register(username, address, password);
        registered.current = { username, email: address };
      }
      await sendVerification.mutateAsync();
      await window.api.store.set(
        PENDING_VERIFICATION_KEY,
        newPendingVerification(address, Date.now()),
      );
      go("verify-email", { email: address });
    } catch (failure) {
      // A registration that went through keeps its session; the view stays here.
      toast.error(
        t("register.errorTitle"),
        runTogetherErrorMessage(serverMessage(failure), t("register.errorDefault")),
      );
      setRunning(false);
    }
  };

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    void submit();
  };

  return (
    <ViewForm title={t("register.title")} subtitle={t("register.subtitle")} onSubmit={onSubmit}>
      <div className={styles.fields}>
        <TextField
          label={t("fields.username")}
          icon={<UserRound size={16} />}
          autoComplete="username"
          required
          value={username}
          onChange={(event) => setUsername(event.target.value)}
          autoFocus
        />
        <EmailField
          ref={emailInput}
          required
          value={email}
          error={emailCheck.error}
          onValue={(value) => {
            setEmail(value);
            emailCheck.edited();
          }}
        />
        <PasswordField fresh label={t("fields.password")} value={password} onValue={setPassword} />
      </div>
      <label className={`${styles.check} ${styles.consent}`}>
        <input
          type="checkbox"
          checked={accepted}
          onChange={(event) => setAccepted(event.target.checked)}
        />
        <span className={styles.checkBox} aria-hidden="true" />
        <span>
          {t("register.cguPrefix")}{" "}
          <a href={`${site}/cgu`} onClick={openSitePage("/cgu")}>
            {t("register.cguLink")}
          </a>{" "}
          {t("register.cguAnd")}{" "}
          <a href={`${site}/privacy`} onClick={openSitePage("/privacy")}>
            {t("register.privacyLink")}
          </a>
          {". "}
          {t("register.cguSuffix")}
        </span>
      </label>
      <SubmitButton
        label={t("register.submit")}
        running={running}
        disabled={!filled || !accepted}
      />
      <AlternateButton onClick={() => go("login")}>
        <span className={styles.alternateLead}>{t("register.haveAccount")}</span>{" "}
        <span className={styles.alternateLink}>{t("register.signInLink")}</span>
      </AlternateButton>
    </ViewForm>
  );
}
