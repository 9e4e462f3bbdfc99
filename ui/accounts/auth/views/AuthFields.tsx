import { forwardRef } from "react";
import { useTranslation } from "react-i18next";
import { LockKeyhole, Mail } from "lucide-react";
import { TextField, type TextFieldProps } from "@/core/widgets";

/** Ten dots, the placeholder of every password field. */
const PASSWORD_PLACEHOLDER = "••••••••••";

type FieldProps = Omit<TextFieldProps, "type" | "icon" | "placeholder">;

/** The views' e-mail field; the ref lets a view put the focus back on it. */
interface EmailFieldProps extends Omit<FieldProps, "label" | "autoComplete" | "onChange"> {
  onValue(value: string): void;
}

export const EmailField = forwardRef<HTMLInputElement, EmailFieldProps>(function EmailField(
  { onValue, ...props },
  ref,
) {
  const { t } = useTranslation("auth");
  return (
    <TextField
      ref={ref}
      label={t("fields.email")}
      icon={<Mail size={16} />}
      type="email"
      autoComplete="email"
      placeholder={t("fields.emailPlaceholder")}
      onChange={(event) => onValue(event.target.value)}
      {...props}
    />
  );
});

interface PasswordFieldProps extends Omit<FieldProps, "autoComplete" | "required" | "onChange"> {
  /** A password being chosen: required, and the browser may offer to make one up. */
  fresh?: boolean;
  onValue(value: string): void;
}

/** A masked password field, the current one or one being chosen. */
export function PasswordField({ fresh = false, onValue, ...props }: PasswordFieldProps) {
  return (
    <TextField
      icon={<LockKeyhole size={16} />}
      type="password"
      placeholder={PASSWORD_PLACEHOLDER}
      autoComplete={fresh ? "new-password" : "current-password"}
      required={fresh || undefined}
      onChange={(event) => onValue(event.target.value)}
      {...props}
    />
  );
}
