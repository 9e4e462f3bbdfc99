export type AuthView =
  "login" | "register" | "verify-email" | "forgot" | "forgot-otp" | "forgot-password";

/** Values one view hands to the next; they live only in the screen's memory. */
export interface Carried {
  email?: string;
  resetToken?: string;
}

export interface ViewProps {
  go(view: AuthView, carried?: Carried): void;
  carried: Carried;
  /** Holds back the screen's forwarding of a signed-in user while a sign-in finishes its steps. */
  holdForwarding(hold: boolean): void;
}
