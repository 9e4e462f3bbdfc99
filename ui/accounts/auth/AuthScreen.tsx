import { useEffect, useRef, useState, type ComponentType } from "react";
import { useNavigate } from "react-router";
import { useSession } from "@/core/session";
import { PictureScreen } from "../screen/PictureScreen";
import {
  forgetPendingReadAtStart,
  judgePending,
  PENDING_VERIFICATION_KEY,
  pendingReadAtStart,
} from "./pending_verification";
import { ForgotOtpView } from "./views/ForgotOtpView";
import { ForgotPasswordView } from "./views/ForgotPasswordView";
import { ForgotView } from "./views/ForgotView";
import { LoginView } from "./views/LoginView";
import { RegisterView } from "./views/RegisterView";
import { VerifyEmailView } from "./views/VerifyEmailView";
import type { AuthView, Carried, ViewProps } from "./views/types";
import styles from "./AuthScreen.module.css";

/** How long the old view takes to fade out before the new one is put in. */
export const VIEW_FADE_MS = 150;

const VIEWS: Record<AuthView, ComponentType<ViewProps>> = {
  login: LoginView,
  register: RegisterView,
  "verify-email": VerifyEmailView,
  forgot: ForgotView,
  "forgot-otp": ForgotOtpView,
  "forgot-password": ForgotPasswordView,
};

/** The sign-in screens: one left panel that switches between six views, a picture on the right. */
export function AuthScreen() {
  const navigate = useNavigate();
  const isInitialized = useSession((state) => state.isInitialized);
  const isAuthenticated = useSession((state) => state.isAuthenticated);
  // Read during start-up for the first screen of a run; later screens read it themselves.
  const [atStart] = useState(pendingReadAtStart);
  const [view, setView] = useState<AuthView>(atStart?.kind === "open" ? "verify-email" : "login");
  const [carried, setCarried] = useState<Carried>(
    atStart?.kind === "open" ? { email: atStart.email } : {},
  );
  const [leaving, setLeaving] = useState(false);
  const [ready, setReady] = useState(atStart !== null);
  const [held, setHeld] = useState(false);
  const fade = useRef<ReturnType<typeof setTimeout> | null>(null);

  // A registration closed before its code was entered reopens on the code entry.
  useEffect(() => {
    let open = true;
    // Every failure is caught inside: the screen opens on sign-in whatever the store answers.
    void (async () => {
      try {
        const judged =
          atStart ??
          judgePending(await window.api.store.get<unknown>(PENDING_VERIFICATION_KEY), Date.now());
        forgetPendingReadAtStart();
        if (!open) return;
        if (judged.kind === "open" && !atStart) {
          setCarried({ email: judged.email });
          setView("verify-email");
        } else if (judged.kind === "stale") {
          await window.api.store.delete(PENDING_VERIFICATION_KEY);
        }
      } catch (error) {
        console.error("Reading the pending e-mail verification failed:", error);
      }
      if (open) setReady(true);
    })();
    return () => {
      open = false;
    };
  }, [atStart]);

  useEffect(() => () => void (fade.current && clearTimeout(fade.current)), []);

  // Only the sign-in view forwards: a fresh registration and a pending code stay where they are.
  useEffect(() => {
    if (ready && !held && view === "login" && isInitialized && isAuthenticated)
      navigate("/hub", { replace: true });
  }, [ready, held, view, isInitialized, isAuthenticated, navigate]);

  const go = (next: AuthView, values: Carried = {}) => {
    if (fade.current) clearTimeout(fade.current);
    setLeaving(true);
    fade.current = setTimeout(() => {
      fade.current = null;
      setView(next);
      setCarried(values);
      setLeaving(false);
    }, VIEW_FADE_MS);
  };

  const View = VIEWS[view];

  return (
    <PictureScreen className={styles.screen} panelClassName={styles.panel}>
      <div className={styles.brand} aria-hidden="true">
        <span className={styles.brandMark} />
        TARNWICK
      </div>
      <div className={styles.viewSlot} data-leaving={leaving || undefined} data-view={view}>
        {ready && <View key={view} go={go} carried={carried} holdForwarding={setHeld} />}
      </div>
    </PictureScreen>
  );
}
