import { forwardRef } from "react";
import { useTranslation } from "react-i18next";
import { LockKeyhole, Mail } from "lucide-react";
import { TextField, type TextFieldProps } from "@/core/widgets";

/** Ten dots, the placeholder of every password field. */
const PASSWORD_PLACEHOLDER = "••••••••••";

type FieldProps = Omit<TextFieldProps, "type" | "icon" | "placeholder">;

/** The views' e-mail field; the ref lets a view run the browser's own check of the address. */
export const EmailField = forwardRef<HTMLInputElement, Omit<FieldProps, "label" | "autoComplete">>(
  function EmailField(props, ref) {
    const { t } = useTranslation("auth");
    return (
      <TextField
        ref={ref}
        label={t("fields.email")}
        icon={<Mail size={16} />}
        type="email"
        autoComplete="email"
        placeholder={t("fields.emailPlaceholder")}
        {...props}
      />
    );
  },
);

/** A masked password field; `autoComplete` tells the current password from a new one. */
export function PasswordField(
  props: FieldProps & { autoComplete: "current-password" | "new-password" },
) {
  return (
    <TextField
      icon={<LockKeyhole size={16} />}
      type="password"
      placeholder={PASSWORD_PLACEHOLDER}
      {...props}
    />
  );
}
